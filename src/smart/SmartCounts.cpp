/*
 * Builds the smart feed and label counts that the tree shows. read loads SmartFeeds.xml and counts
 * each smart feed's query over the index. It then adds one entry per label from the index, each
 * paired with a query that lists that label's items.
 */
#include "smart/SmartCounts.h"

#include "query/QueryParser.h"
#include "smart/SmartFeedList.h"

namespace tidewell {

SmartCounts SmartCounts::read(const AppPaths& paths, ItemIndex& index, const std::vector<QueryFeed>& feeds) {
  SmartCounts out;
  QueryScope scope;
  scope.feeds = feeds;
  const auto smartFeeds = SmartFeedList(paths.file(SmartFeedList::fileName())).load();
  // If the file cannot be loaded, the smart feeds are skipped, but the labels are still counted.
  if (smartFeeds) {
    for (const SmartFeed& feed : smartFeeds.value()) {
      const QueryParse parsed = QueryParser::parse(feed.query);
      // A query that does not parse keeps its row, with zero counts.
      const FeedCounts counts = parsed.ok() ? index.count(parsed.query, scope) : FeedCounts();
      out.smartFeeds.push_back({feed.name, feed.query, counts.unread, counts.total});
    }
  }
  for (const LabelCount& label : index.labelCounts()) {
    out.labels.push_back({label.name, labelQuery(label.name), label.unread, label.total});
  }
  return out;
}

QString SmartCounts::labelQuery(const QString& label) {
  QString quoted = label;
  // Double quotes become spaces so the label cannot close the quoted text early: My "best" gives
  // label:"My  best ".
  quoted.replace(QLatin1Char('"'), QLatin1Char(' '));
  return QStringLiteral("label:\"") + quoted + QLatin1Char('"');
}

}  // namespace tidewell
