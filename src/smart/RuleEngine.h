#pragma once

#include "feeds/ItemMarks.h"
#include "feeds/ItemStore.h"
#include "query/QueryItem.h"
#include "query/QueryMatcher.h"
#include "smart/Rule.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace tidewell {

// The rules made ready to decide about new items: each query parsed once.
// Immutable once made, so one engine can serve every check's thread at once.
class RuleEngine {
 public:
  // Rules whose query does not parse (edited by hand) are left out.
  explicit RuleEngine(const std::vector<Rule>& rules, const QDateTime& now = QDateTime::currentDateTimeUtc());

  bool empty() const { return rules_.empty(); }

  // Every rule in list order over one new item of feed: a rule sees what the
  // rules before it did (a star, a label, the read mark). A starred item is
  // never hidden, whichever rule starred it.
  RuleDecision decide(const FeedItem& item, const QueryFeed& feed) const;

  // What a check of feed hands its store (ItemStore::setRuleHook); the
  // engine lives as long as the longest check that holds it. None without rules.
  static RuleHook forFeed(std::shared_ptr<const RuleEngine> engine, const QueryFeed& feed);

 private:
  struct Compiled {
    QueryMatcher matcher;
    QStringList feeds;
    std::vector<RuleAction> actions;
  };
  std::vector<Compiled> rules_;
};

}  // namespace tidewell
