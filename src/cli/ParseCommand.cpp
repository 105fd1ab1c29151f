/*
 * Runs the parse command. ParseRequest::of turns the arguments into an input name ("-" for stdin),
 * a feed type and an optional absolute base URL. runParseRequest reads the input, parses it as
 * RSS, Atom or an automatically detected type, and writes each item as one JSON line to stdout. A
 * parse failure prints the parser's failure text, and any detail, to stderr.
 */
#include "cli/ParseCommand.h"

#include "cli/CliCommand.h"
#include "cli/JsonLine.h"
#include "feeds/FeedDates.h"
#include "feeds/FeedParser.h"

#include <QByteArray>
#include <QFile>

#include <utility>

namespace tidewell::cli {

namespace {

bool readInput(const QString& name, QByteArray& bytes) {
  QFile file;
  // The name "-" reads stdin. Any other name is opened as a file.
  const bool ok = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                             : (file.setFileName(name), file.open(QIODevice::ReadOnly));
  if (!ok) return false;
  bytes = file.readAll();
  return true;
}

}  // namespace

std::optional<ParseRequest> ParseRequest::of(const QStringList& args) {
  ParseRequest request;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--type") && i + 1 < args.size()) {
      // A later --type replaces an earlier one. The value is checked only after the loop.
      request.type = args[++i];
    } else if (args[i] == QLatin1String("--base") && i + 1 < args.size()) {
      request.base = QUrl(args[++i].trimmed());
      // A base must be a valid absolute URL. For example, "/feeds" is refused as relative.
      if (!request.base.isValid() || request.base.isRelative()) return std::nullopt;
    } else if (args[i].startsWith(QLatin1String("--")) || !request.fileName.isEmpty()) {
      return std::nullopt;
    } else {
      request.fileName = args[i];
    }
  }
  const QString& type = request.type;
  // The input name is required, and the type must be exactly rss, atom or auto.
  if (request.fileName.isEmpty() ||
      !(type == QLatin1String("rss") || type == QLatin1String("atom") || type == QLatin1String("auto"))) {
    return std::nullopt;
  }
  return request;
}

int runParseRequest(const ParseRequest& request) {
  QByteArray bytes;
  if (!readInput(request.fileName, bytes)) {
    printErr(QStringLiteral("tidewell-cli: cannot read ") + request.fileName);
    return kExitFailed;
  }
  const QUrl& base = request.base;
  // format is Atom only for --type atom. With auto, Rss is handed to the detecting parser, and
  // ParseFailureText later reads format.
  FeedFormat format = request.type == QLatin1String("atom") ? FeedFormat::Atom : FeedFormat::Rss;
  // Detected in the parser's own pass: a large document is loaded once, and
  // the bytes are moved in rather than copied.
  const ParseResult result = request.type == QLatin1String("auto")
                                 ? ParseDetectedItems(std::move(bytes), format, {}, base)
                             : format == FeedFormat::Atom ? ParseAtomItems(bytes, {}, base)
                                                          : ParseRssItems(bytes, {}, base);
  if (!result.ok()) {
    printErr(ParseFailureText(format, result.failure));
    if (!result.detail.isEmpty()) printErr(QStringLiteral("tidewell-cli: parse: ") + result.detail);
    return kExitFailed;
  }
  // Written a line at a time in chunks: the output of a large feed never sits
  // whole in memory beside its items.
  constexpr qsizetype kChunk = qsizetype(1) << 20;
  QByteArray out;
  // The buffer gets an extra quarter over the flush size, 1 MiB plus 256 KiB, so the line that
  // crosses the threshold usually fits without the buffer growing.
  out.reserve(kChunk + kChunk / 4);
  for (const FeedItem& item : result.items) {
    appendJsonLine(out, {{"title", item.title},
                         {"link", item.link},
                         {"day", item.day},
                         {"month", item.month},
                         {"year", item.year},
                         {"time", item.time},
                         {"description", item.description},
                         {"content", item.content},
                         {"media", item.media},
                         {"id", item.id},
                         {"guid", item.guid},
                         {"datekey", DateKey(item)}});
    // The buffer is written once it reaches 1 MiB and is then emptied, so only about one chunk is
    // held at a time.
    if (out.size() >= kChunk) {
      writeOut(out);
      out.truncate(0);
    }
  }
  // The last, partly filled chunk is written here. It is empty when there are no items or when the
  // last line ended exactly on a flush.
  writeOut(out);
  return kExitOk;
}

}  // namespace tidewell::cli
