#pragma once

#include "query/QueryNode.h"

#include <QString>
#include <QStringList>

namespace tidewell {

// A subscribed feed as feed: and category: see it.
struct QueryFeed {
  QString id;
  QString name;
  QString category;
};

// One item as a query sees it: its texts, its feed's name and category, its
// labels, marks and date.
struct QueryItem {
  QString feedId;
  QString feedName;
  QString category;
  QString title;
  QString text;  // the body without markup, as the index keeps it
  QString author;
  QStringList labels;
  bool unread = true;
  bool starred = false;
  bool enclosure = false;
  qint64 dateKey = 0;  // yyyyMMddHHmmss as a number; 0 without a usable date
};

// An item whose texts are folded on first use and kept, so that twenty rules
// over one new item fold its body once. The marks and labels may change
// between two matches (a rule starring it for the next).
class PreparedItem {
 public:
  explicit PreparedItem(QueryItem item) : item_(std::move(item)) {}

  const QueryItem& item() const { return item_; }
  QueryItem& item() { return item_; }

  // The field's folded words as QueryFold::spaced gives them; Any, which is
  // the title or the text, gives the title.
  const QString& spaced(QueryField field) const;

 private:
  QueryItem item_;
  mutable QString folded_[6];
  mutable bool done_[6] = {};
};

}  // namespace tidewell
