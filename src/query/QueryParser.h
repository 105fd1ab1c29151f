#pragma once

#include "query/Query.h"
#include "query/QueryError.h"

#include <QString>

#include <optional>

namespace tidewell {

struct QueryParse {
  Query query;                      // the empty query when the text is not one
  std::optional<QueryError> error;  // set when the text is not a query
  bool ok() const { return !error.has_value(); }
};

// Reads the search language:
//   words            every word must match, in the title or the body text
//   "a phrase"       the words one after the other; word* and "a phr"* take
//                    a word's beginning
//   a OR b           either (binds closer than the blank between terms:
//                    harbour ferry OR boat = harbour (ferry OR boat))
//   -word, NOT word  without it; ( ) group; AND may be written out
//   title: text: author: feed: category:   a word or "phrase" in that field
//   is:unread is:read is:starred has:enclosure label:NAME
//   after:2026-01-01 (that day or later) before:2026-02-01 (earlier)
//   age:<7d age:>2w  (h, d, w, m = 30 days, y = 365 days)
// Operators are upper case; "or" is a word. A word without a letter or digit
// ("&", "-") searches for nothing and is left out, as the index would.
class QueryParser {
 public:
  static QueryParse parse(const QString& text);
};

}  // namespace tidewell
