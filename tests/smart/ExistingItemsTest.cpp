/*
 * Checks that a rule applied to items already stored reads, labels and hides the matches in the
 * feeds it names, while a starred item stays visible. SetUp writes two Gazette items and one Pilot
 * item, then syncs the index over both feeds, and only after that stars one Gazette item, so the
 * index knows the item before the star reaches it. apply wraps ExistingItems over the same paths
 * and index, so its changes show up in the index's counts.
 */
#include "core/clsMD5.h"
#include "feeds/FeedReading.h"
#include "feeds/ItemIndex.h"
#include "feeds/ItemStore.h"
#include "smart/ExistingItems.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

const QString kGazette = QStringLiteral("BBBBBBBB-0000-0000-0000-00000000000A");
const QString kPilot = QStringLiteral("BBBBBBBB-0000-0000-0000-00000000000B");

// The link is built from the title and the id is the MD5 of that link, so titles must differ;
// every item's description contains "harbour".
FeedItem item(const QString& title, const QString& day) {
  FeedItem it;
  it.title = title;
  it.description = QStringLiteral("about the harbour");
  it.link = QStringLiteral("http://example.org/") + title;
  it.id = clsMD5().GetMD5(it.link);
  it.day = day;
  it.month = QStringLiteral("Mar");
  it.year = QStringLiteral("2026");
  it.time = QStringLiteral("08:00:00");
  return it;
}

Rule rule(const char* when, std::initializer_list<const char*> actions, QStringList feeds = {}) {
  Rule r{QString::fromUtf8(when), feeds, {}};
  for (const char* action : actions) r.actions.push_back(*RuleAction::parse(QString::fromUtf8(action)));
  return r;
}

class ExistingItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Days count down from 20, so "Harbour works" gets day 20 and "Quay closed" day 19.
    for (const auto& [feed, titles] : {std::pair{kGazette, QStringList{"Harbour works", "Quay closed"}},
                                       std::pair{kPilot, QStringList{"Pilot boat"}}}) {
      FeedItems items;
      // Newest first, as feeds list them.
      for (qsizetype i = 0; i < titles.size(); ++i) items.push_back(item(titles[i], QString::number(20 - i)));
      const ItemStore store(home.paths().itemStore(feed));
      ASSERT_TRUE(store.MergeNewItems(items).saved);
    }
    index.sync({kGazette, kPilot});
    ASSERT_TRUE(FeedReading(home.paths(), index, messages)
                    .SetStarred(kGazette, ItemRef::fromLink(QStringLiteral("http://example.org/Quay closed")), true));
  }
  ExistingItems::Outcome apply(const Rule& r) {
    return ExistingItems(home.paths(), index,
                         {{kGazette, QStringLiteral("Gazette"), QStringLiteral("News")},
                          {kPilot, QStringLiteral("Pilot"), QStringLiteral("News")}})
        .apply(r);
  }

  test::TempHome home;
  test::ScriptedMessages messages;
  ItemIndex index{home.paths()};
};

TEST_F(ExistingItemsTest, MarksLabelsAndHidesButNeverAStarredItem) {
  // Both Gazette items match through their description; the Pilot item would match too, but the
  // rule names only Gazette.
  ExistingItems::Outcome outcome = apply(rule("harbour", {"read", "label:Port", "hide", "notify"}, {kGazette}));
  EXPECT_EQ(outcome.matched, 2);
  EXPECT_EQ(outcome.changed, 2);
  EXPECT_TRUE(outcome.failedFeeds.isEmpty());
  // The starred item stays in sight, read and labelled; the other is gone from every count.
  EXPECT_EQ(index.counts(kGazette), (FeedCounts{0, 1, 1}));
  EXPECT_EQ(index.counts(kPilot), (FeedCounts{1, 1, 0}));
  EXPECT_EQ(index.labelCounts(), (std::vector<LabelCount>{{QStringLiteral("Port"), 0, 1}}));

  // Again: the hidden item is not matched, the other needs nothing.
  outcome = apply(rule("harbour", {"read", "label:Port", "hide"}, {kGazette}));
  // Only the starred item is matched, since the hidden one is skipped, and it is already read and
  // labelled.
  EXPECT_EQ(outcome.matched, 1);
  EXPECT_EQ(outcome.changed, 0);

  bool valid = true;
  // A query that does not parse clears valid and changes nothing, leaving the Pilot counts as they
  // were and showing no message.
  ExistingItems(home.paths(), index, {}).apply(rule("(harbour", {"read"}), &valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(index.counts(kPilot), (FeedCounts{1, 1, 0}));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace tidewell
