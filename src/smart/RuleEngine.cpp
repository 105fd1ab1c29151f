/*
 * Turns the stored rules into query matchers once, then applies them to each new item. The
 * constructor parses every rule's query and keeps only rules that parse and have at least one
 * action. decide runs those rules in list order over one item. Each matching rule adds its actions
 * to a single RuleDecision and also changes the prepared item, so later rules match against those
 * changes. forFeed binds a shared engine and one feed into the hook that a feed's store calls for
 * each new item.
 */
#include "smart/RuleEngine.h"

#include "feeds/QueryItems.h"
#include "query/QueryFold.h"
#include "query/QueryParser.h"

namespace tidewell {

// Every matcher gets the same now, the one given when the engine is built, not the time of each
// decision.
RuleEngine::RuleEngine(const std::vector<Rule>& rules, const QDateTime& now) {
  for (const Rule& rule : rules) {
    QueryParse parsed = QueryParser::parse(rule.when);
    if (!parsed.ok() || rule.actions.empty()) continue;
    rules_.push_back({QueryMatcher(std::move(parsed.query), now), rule.feeds, rule.actions});
  }
}

RuleDecision RuleEngine::decide(const FeedItem& item, const QueryFeed& feed) const {
  RuleDecision decision;
  // With no rules, no PreparedItem is built and the default decision is returned.
  if (rules_.empty()) return decision;
  PreparedItem prepared(QueryItems::fromNew(item, feed));
  for (const Compiled& rule : rules_) {
    // An empty feed list means every feed; feed ids are compared ignoring case.
    if (!rule.feeds.isEmpty() && !rule.feeds.contains(feed.id, Qt::CaseInsensitive)) continue;
    if (!rule.matcher.matches(prepared)) continue;
    for (const RuleAction& action : rule.actions) {
      switch (action.kind) {
        case RuleAction::Kind::MarkRead:
          decision.marks.read = true;
          // Changing the prepared item lets a later rule whose query tests the read mark see this
          // rule's mark.
          prepared.item().unread = false;
          break;
        case RuleAction::Kind::Star:
          decision.marks.starred = true;
          prepared.item().starred = true;
          break;
        case RuleAction::Kind::Label: {
          const QString folded = QueryFold::label(action.label);
          bool has = false;
          // Labels that fold to the same text count as one, and the first spelling wins: a later
          // label that folds to an earlier one adds nothing.
          for (const QString& label : decision.marks.labels) has = has || QueryFold::label(label) == folded;
          if (!has) {
            decision.marks.labels << action.label;
            prepared.item().labels << action.label;
          }
          break;
        }
        case RuleAction::Kind::Hide: decision.marks.hidden = true; break;
        // Notify and Silence overwrite each other, so the last matching rule that has either one
        // decides.
        case RuleAction::Kind::Notify: decision.notify = RuleDecision::Notify::Always; break;
        case RuleAction::Kind::Silence: decision.notify = RuleDecision::Notify::Never; break;
      }
    }
  }
  // Applied after every rule has run, so the star wins over Hide whether the starring rule came
  // first or last.
  if (decision.marks.starred) decision.marks.hidden = false;
  return decision;
}

RuleHook RuleEngine::forFeed(std::shared_ptr<const RuleEngine> engine, const QueryFeed& feed) {
  // With no engine or no rules, a default-constructed hook is returned rather than one that always
  // decides nothing.
  if (!engine || engine->empty()) return {};
  // The lambda holds the shared_ptr and a copy of feed, so the engine stays alive as long as any
  // hook holds it.
  return [engine, feed](const FeedItem& item) { return engine->decide(item, feed); };
}

}  // namespace tidewell
