#pragma once

#include "query/Query.h"
#include "query/QueryItem.h"
#include "query/QueryMatcher.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <vector>

namespace tidewell {

// A query in the item index's terms: one SQL condition over the items table
// (as "i") and the values for its placeholders, in order. Text terms become
// FTS5 expressions, as large as the query allows, so a search of several
// words asks the full-text table once; marks, labels and dates are columns;
// feed: and category: are decided against the feeds' names here and become
// the ids of the feeds they name. It means what QueryMatcher means.
//
// When every item the query can match must match a full-text expression (the
// query is one, or one of its AND terms), that expression is given apart as
// match(): the statement then starts from the full-text table's few matches
// instead of reading every item.
class IndexQuery {
 public:
  IndexQuery(const Query& query, const std::vector<QueryFeed>& feeds, const QDateTime& now);

  // The full-text expression the items must match, "" when there is none
  // to start from; its value comes before values().
  const QString& match() const { return match_; }
  // The rest of the query; "1" when nothing is left (the empty query).
  const QString& sql() const { return sql_; }
  const QVariantList& values() const { return values_; }

 private:
  QString condition(const QueryNode& node);
  QString fullText(const QueryNode& node) const;
  QString feedsNamed(const QueryNode& node);

  const std::vector<QueryFeed>& feeds_;
  QueryMatcher matcher_;
  QDateTime now_;
  QString match_;
  QString sql_;
  QVariantList values_;
};

}  // namespace tidewell
