#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tidewell {

// Where a text term looks: the title or the body text (no field), one of
// them, the item's author, or the name of its feed or of the feed's category.
enum class QueryField { Any, Title, Text, Author, Feed, Category };

// One node of a parsed query. Text terms keep their folded words (QueryFold);
// the other leaves the value they compare with.
struct QueryNode {
  enum class Kind {
    And,        // every child
    Or,         // any child
    Not,        // its one child does not match
    Text,       // words in a field, as a phrase (field, words, prefix)
    Unread,     // is:unread
    Read,       // is:read
    Starred,    // is:starred
    Enclosure,  // has:enclosure
    Label,      // label:NAME (value: the folded name)
    After,      // after:DATE, on or after (number: the date key of its midnight)
    Before,     // before:DATE, before it (number: likewise)
    Younger,    // age:<N (number: seconds)
    Older,      // age:>N (number: seconds)
  };

  Kind kind = Kind::And;
  QueryField field = QueryField::Any;
  QStringList words;    // Text: the folded words, matched one after the other
  bool prefix = false;  // Text: the last word may be the start of a longer one
  QString value;        // Text: the value as written (a feed's id); Label: folded; age: as written ("<7d")
  qint64 number = 0;
  int position = 0;  // where the term starts in the query's text (0-based)
  std::vector<QueryNode> children;
};

}  // namespace tidewell
