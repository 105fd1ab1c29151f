#include "cli/ShortcutCommands.h"

#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "cli/JsonLine.h"
#include "settings/CommandKeys.h"
#include "settings/KeyBindings.h"

namespace tidewell::cli {

namespace {

const QString kCommand = QStringLiteral("shortcuts");

// The command's caption in the menus, in the chosen language.
QString captionOf(AppContext& context, const QString& command) {
  QString caption = context.languages.getCaption(QStringLiteral("frmMain_") + command);
  caption.remove(QLatin1Char('&'));
  return caption.trimmed();
}

void print(AppContext& context, const QMap<QString, QString>& keys, const QStringList& commands, bool json) {
  QByteArray out;
  for (const QString& command : commands) {
    const QString key = keys.value(command);
    if (json) {
      appendJsonLine(out, {{"command", command},
                           {"key", key},
                           {"shipped", CommandKeys::shippedKey(command)},
                           {"caption", captionOf(context, command)}});
    } else {
      out += (tabLine({command, key, captionOf(context, command)}) + QLatin1Char('\n')).toUtf8();
    }
  }
  writeOut(out);
}

QStringList allCommands() {
  QStringList commands;
  for (const CommandKey& entry : CommandKeys::all()) commands << entry.command;
  return commands;
}

int set(AppContext& context, KeyBindings& bindings, const QString& command, const QString& typed, bool json) {
  if (!CommandKeys::known(command)) {
    printErr(QStringLiteral("shortcuts: there is no command ") + command + QStringLiteral(" (shortcuts list)"));
    return kExitFailed;
  }
  const std::optional<QString> key = CommandKeys::normalized(typed);
  if (!key) {
    printErr(QStringLiteral("shortcuts: \"%1\" is not a key (for example F7, Ctrl+K, Ctrl+Shift+N)").arg(typed));
    return kExitFailed;
  }
  QMap<QString, QString> keys = bindings.keys();
  const QString holder = KeyBindings::holderOf(keys, *key, command);
  if (!holder.isEmpty()) {
    printErr(
        QStringLiteral("shortcuts: %1 is already the key of %2 (%3)").arg(*key, holder, captionOf(context, holder)));
    return kExitFailed;
  }
  keys.insert(command, *key);
  if (!bindings.save(keys)) return kExitFailed;
  print(context, keys, {command}, json);
  return kExitOk;
}

}  // namespace

int runShortcuts(AppContext& context, const QStringList& args) {
  QStringList words = args;
  const bool json = words.removeAll(QStringLiteral("--json")) > 0;
  if (words.isEmpty()) return usageError(kCommand);
  context.languages.loadLanguage(context.currentLanguage);
  KeyBindings bindings(context.paths, context.messages);
  const QString verb = words.takeFirst();
  if (verb == QLatin1String("list") && words.isEmpty()) {
    print(context, bindings.keys(), allCommands(), json);
    return kExitOk;
  }
  if (verb == QLatin1String("set") && words.size() == 2) return set(context, bindings, words[0], words[1], json);
  if (verb == QLatin1String("reset") && words.size() <= 1) {
    QMap<QString, QString> keys = bindings.keys();
    if (words.isEmpty()) {
      if (!bindings.reset()) return kExitFailed;
      print(context, bindings.keys(), allCommands(), json);
      return kExitOk;
    }
    const QString& command = words.first();
    if (!CommandKeys::known(command)) {
      printErr(QStringLiteral("shortcuts: there is no command ") + command + QStringLiteral(" (shortcuts list)"));
      return kExitFailed;
    }
    const QString shipped = CommandKeys::shippedKey(command);
    const QString holder = KeyBindings::holderOf(keys, shipped, command);
    if (!holder.isEmpty()) {
      printErr(QStringLiteral("shortcuts: %1 is already the key of %2 (%3)")
                   .arg(shipped, holder, captionOf(context, holder)));
      return kExitFailed;
    }
    keys.insert(command, shipped);
    if (!bindings.save(keys)) return kExitFailed;
    print(context, keys, {command}, json);
    return kExitOk;
  }
  return usageError(kCommand);
}

}  // namespace tidewell::cli
