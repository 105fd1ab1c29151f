#include "cli/CliCommand.h"

#include "core/TerminalText.h"
#include "l10n/clsLanguages.h"
#include "query/QueryParser.h"

#include <cstdio>

namespace tidewell::cli {

namespace {
// Every text the tool writes passes here: what a feed sent reaches the
// terminal with its control characters escaped.
void write(FILE* stream, const QByteArray& bytes) {
  const QByteArray safe = TerminalText::escaped(bytes);
  std::fwrite(safe.constData(), 1, static_cast<size_t>(safe.size()), stream);
}
}  // namespace

void printOut(const QString& line) { write(stdout, line.toUtf8() + '\n'); }
void printErr(const QString& line) { write(stderr, line.toUtf8() + '\n'); }
void writeOut(const QByteArray& utf8) { write(stdout, utf8); }

QString tabLine(const QStringList& fields) {
  QStringList safe;
  safe.reserve(fields.size());
  for (const QString& field : fields) safe << TerminalText::field(field);
  return safe.join(QLatin1Char('\t'));
}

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
