#include "cli/CliCommand.h"

#include "l10n/clsLanguages.h"
#include "query/QueryParser.h"

#include <cstdio>

namespace tidewell::cli {

namespace {
void write(FILE* stream, const QString& line) {
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}
}  // namespace

void printOut(const QString& line) { write(stdout, line); }
void printErr(const QString& line) { write(stderr, line); }

int usageError(const CliCommand& command) {
  printErr(QStringLiteral("usage: tidewell-cli [--home DIR] ") + command.usage);
  return kExitUsage;
}

std::optional<Query> parseQuery(const QString& commandName, const QString& text) {
  QueryParse parsed = QueryParser::parse(text);
  if (parsed.ok()) return std::move(parsed.query);
  // The message table's English wording, as the windows show it untranslated.
  const clsLanguages languages{AppIdentity(), AppPaths()};
  printErr(QStringLiteral("tidewell-cli: ") + commandName + QStringLiteral(": ") +
           parsed.error->message([&](const QString& key) { return languages.getMessages(key); }));
  return std::nullopt;
}

}  // namespace tidewell::cli
