/*
 * Runs one command of the full command-line program. Leading options are read first. The command
 * name is then looked up in cli::commandTable() and run with an AppContext built for this call.
 * Before the command runs, three steps happen in this order: the application folder is opened, the
 * proxy settings are loaded and applied, and passwords left in feeds.fdb are moved to the keyring.
 * Usage mistakes end with kExitUsage, and a folder that cannot be opened ends with kExitFailed.
 */
#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "cli/CliHome.h"
#include "core/NetworkProxy.h"
#include "core/StderrMessages.h"
#include "feeds/FeedPasswordMove.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace tidewell;

namespace {

void printHelp() {
  cli::printOut(QStringLiteral("usage: tidewell-cli [--home DIR] COMMAND [ARGS...]"));
  cli::printOut(QStringLiteral("       tidewell-cli --version | --help"));
  cli::printOut(QString());
  cli::printOut(QStringLiteral("Tidewell's feed logic without windows. --home names the application folder for this"));
  cli::printOut(QStringLiteral("call (default: TIDEWELL_HOME, else the program's folder)."));
  cli::printOut(QString());
  cli::printOut(QStringLiteral("commands:"));
  // Each command's usage and summary come from the same table the dispatch in main walks, so a
  // command found there is also listed here.
  for (const auto& command : cli::commandTable()) {
    cli::printOut(QStringLiteral("  %1\n      %2").arg(command.usage, command.summary));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tidewell"));
  QStringList args = app.arguments().mid(1);

  QString home;
  // Only arguments starting with "--" before the command name are read as options. The first other
  // argument ends the loop, so anything after the command name goes to the command itself. A
  // "--home" with nothing after it falls through to the unknown-option error.
  while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
    const QString option = args.takeFirst();
    if (option == QLatin1String("--version")) {
      cli::printOut(QStringLiteral("tidewell-cli ") + AppIdentity().version);
      return cli::kExitOk;
    }
    if (option == QLatin1String("--help")) {
      printHelp();
      return cli::kExitOk;
    }
    if (option == QLatin1String("--home") && !args.isEmpty()) {
      home = args.takeFirst();
      continue;
    }
    cli::printErr(QStringLiteral("tidewell-cli: unknown option ") + option);
    cli::printErr(QStringLiteral("usage: tidewell-cli [--home DIR] COMMAND [ARGS...]"));
    return cli::kExitUsage;
  }
  if (args.isEmpty()) {
    cli::printErr(QStringLiteral("usage: tidewell-cli [--home DIR] COMMAND [ARGS...]  (--help lists the commands)"));
    return cli::kExitUsage;
  }

  const QString name = args.takeFirst();
  for (const auto& command : cli::commandTable()) {
    if (command.name != name) continue;
    // Started by the front (tidewell-cli), this program stands in for it.
    const QString programFolder = qEnvironmentVariable("TIDEWELL_CLI_FOLDER", QCoreApplication::applicationDirPath());
    // home stays empty unless --home was given. OpenHome gets it together with the program folder,
    // and returns nothing when no folder can be used.
    std::optional<AppPaths> paths = cli::OpenHome(home, programFolder);
    if (!paths) return cli::kExitFailed;
    StderrMessages messages;
    AppContext context(std::move(*paths), UserStore(qEnvironmentVariable("TIDEWELL_SETTINGS_DIR")), messages);
    // The proxy is loaded and applied before the password move and the command, so network work
    // started after this point finds it already set.
    context.settings.LoadProxySettings();
    NetworkProxy::apply(context.settings.proxy);
    // Passwords an older feeds.fdb still holds in its addresses go to the
    // keyring before the command reads the file.
    (void)FeedPasswordMove::run(context.paths.feedsDb(), context.feedCredentials);
    // args now holds only what followed the command name.
    return cli::runCommand(command, context, args);
  }
  // Reached only when no table entry has this name.
  cli::printErr(QStringLiteral("tidewell-cli: unknown command ") + name +
                QStringLiteral(" (--help lists the commands)"));
  return cli::kExitUsage;
}
