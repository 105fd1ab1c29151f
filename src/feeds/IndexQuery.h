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
class IndexQuery {
 public:
  IndexQuery(const Query& query, const std::vector<QueryFeed>& feeds, const QDateTime& now);

  // "1" for the empty query.
  const QString& sql() const { return sql_; }
  const QVariantList& values() const { return values_; }

 private:
  QString condition(const QueryNode& node);
  QString fullText(const QueryNode& node) const;
  QString feedsNamed(const QueryNode& node);

  const std::vector<QueryFeed>& feeds_;
  QueryMatcher matcher_;
  QDateTime now_;
  QString sql_;
  QVariantList values_;
};

}  // namespace tidewell
