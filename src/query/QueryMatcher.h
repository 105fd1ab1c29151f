#pragma once

#include "query/Query.h"
#include "query/QueryItem.h"

#include <QDateTime>

#include <unordered_map>

namespace tidewell {

// Matches items one at a time against a query, in memory: a rule over a new
// item before it is stored. It agrees with the index's translation of the same
// query (IndexQuery), which lists and counts stored items.
class QueryMatcher {
 public:
  // now: where age: counts from (the items' dates as their feeds wrote them).
  explicit QueryMatcher(Query query, const QDateTime& now = QDateTime::currentDateTimeUtc());

  const Query& query() const { return query_; }
  bool matches(const PreparedItem& item) const;
  // One node of the query (feed: and category: against a feed alone).
  bool matches(const QueryNode& node, const PreparedItem& item) const;

 private:
  // What a term compares with, worked out once: the text a text term looks
  // for, the date key an age: term starts or ends at.
  struct Term {
    QString needle;
    qint64 cutoff = 0;
  };

  void prepare(const QueryNode& node, const QDateTime& now);

  Query query_;
  std::unordered_map<const QueryNode*, Term> terms_;
};

}  // namespace tidewell
