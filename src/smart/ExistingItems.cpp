/*
 * Applies one rule's actions to items already stored. The rule's query is parsed, the index finds
 * the hits, and the hits are grouped per feed in first-seen order. Each feed's store then takes
 * all its changes in one StoreEdits call, and the index is refreshed for that feed.
 */
#include "smart/ExistingItems.h"

#include "feeds/ItemIndex.h"
#include "feeds/StoreEdits.h"
#include "query/QueryParser.h"

#include <QHash>

namespace tidewell {

ExistingItems::ExistingItems(AppPaths paths, ItemIndex& index, std::vector<QueryFeed> feeds)
    : paths_(std::move(paths)), index_(index), feeds_(std::move(feeds)) {}

ExistingItems::Outcome ExistingItems::apply(const Rule& rule, bool* valid, const QDateTime& now) const {
  Outcome outcome;
  const QueryParse parsed = QueryParser::parse(rule.when);
  // valid is written before anything else, so the caller learns of a bad query even though the
  // outcome stays all zeros.
  if (valid != nullptr) *valid = parsed.ok();
  if (!parsed.ok()) return outcome;

  ItemChange actions;
  // All actions are merged into one change that is copied to every hit; Notify and Silence add
  // nothing.
  for (const RuleAction& action : rule.actions) {
    switch (action.kind) {
      case RuleAction::Kind::MarkRead: actions.read = true; break;
      case RuleAction::Kind::Star: actions.starred = true; break;
      case RuleAction::Kind::Label: actions.addLabels << action.label; break;
      case RuleAction::Kind::Hide: actions.hide = true; break;
      case RuleAction::Kind::Notify:
      case RuleAction::Kind::Silence: break;
    }
  }

  QueryScope scope;
  scope.feeds = feeds_;
  scope.now = now;
  QHash<QString, std::vector<ItemChange>> byFeed;
  QStringList order;
  for (const ItemHit& hit : index_.find(parsed.query, scope)) {
    // An empty feed list lets every hit through, and the id comparison ignores case; matched
    // counts only the hits that pass this filter.
    if (!rule.feeds.isEmpty() && !rule.feeds.contains(hit.feedId, Qt::CaseInsensitive)) continue;
    ++outcome.matched;
    ItemChange change = actions;
    change.item = {hit.itemId, hit.occurrence};
    if (!byFeed.contains(hit.feedId)) order << hit.feedId;
    byFeed[hit.feedId].push_back(change);
  }
  for (const QString& feedId : order) {
    const StoreEdits::Outcome edited = StoreEdits(paths_.itemStore(feedId)).apply(byFeed.value(feedId));
    if (edited.fault != StoreFault::None) outcome.failedFeeds << feedId;
    outcome.changed += edited.changed;
    // The index is refreshed even for a feed whose store reported a fault.
    index_.refresh(feedId);
  }
  return outcome;
}

}  // namespace tidewell
