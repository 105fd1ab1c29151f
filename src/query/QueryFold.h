#pragma once

#include <QString>
#include <QStringList>

namespace tidewell {

// Text as the query language compares it, the same way the item index's
// full-text table does (SQLite's unicode61 tokenizer with its diacritics
// removed): letters lower-cased, accents dropped from letters written with
// combining marks, and everything that is not a letter or a digit a gap
// between words. A filter that matches an item in memory (a rule on a new
// item) must agree with the index (a smart feed's list), so both sides fold
// through here.
class QueryFold {
 public:
  // The words of text, folded.
  static QStringList words(const QString& text);
  // The folded words joined by single blanks, with a blank before the first
  // and after the last (" harbour works "), so a phrase is found as a plain
  // substring: " harbour works " or, for a word being typed, " harb".
  static QString spaced(const QString& text);
  // A label's name for comparison: folded, outer blanks dropped, inner runs
  // of blanks made one ("Work  Trips" and "work trips" are one label).
  static QString label(const QString& name);
};

}  // namespace tidewell
