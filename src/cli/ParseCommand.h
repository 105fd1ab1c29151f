#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tidewell::cli {

// parse [--type rss|atom|auto] [--base URL] FILE: a feed document's items as
// JSON lines. Pure (bytes in, lines out), so tidewell-cli's front answers it
// itself rather than starting the full program for it.
struct ParseRequest {
  QString fileName;  // "-" is standard input
  QString type = QStringLiteral("auto");
  QUrl base;

  // The request of the arguments after "parse"; nothing when they are bad usage.
  static std::optional<ParseRequest> of(const QStringList& args);
};

// Prints the items on stdout, or why the document is refused on stderr; the exit code.
int runParseRequest(const ParseRequest& request);

}  // namespace tidewell::cli
