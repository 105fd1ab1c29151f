#include "core/clsMD5.h"
#include "feeds/FeedDates.h"
#include "feeds/ItemIdentity.h"
#include "feeds/ItemStore.h"
#include "feeds/NewItemRule.h"
#include "feeds/RemovedItems.h"
#include "feeds/RetentionPolicy.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// When the checks of this file run.
const QDateTime kCheck(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC);

// title, optional link (empty: none), date as "yyyy-MM-dd HH:mm" (empty: undated), optional guid.
struct Item {
  const char* title;
  const char* link;
  const char* date;
  const char* guid = "";
};

FeedItem make(const Item& spec) {
  FeedItem item;
  item.title = QString::fromUtf8(spec.title);
  item.link = QString::fromUtf8(spec.link);
  item.id = item.link.isEmpty() ? QString() : clsMD5().GetMD5(item.link);
  item.guid = QString::fromUtf8(spec.guid);
  item.description = QStringLiteral("<p>") + item.title + QStringLiteral("</p>");
  const QDateTime date = QDateTime::fromString(QString::fromUtf8(spec.date), QStringLiteral("yyyy-MM-dd HH:mm"));
  if (date.isValid()) {
    item.day = date.toString(QStringLiteral("dd"));
    item.month = QLocale::c().monthName(date.date().month(), QLocale::ShortFormat);
    item.year = date.toString(QStringLiteral("yyyy"));
    item.time = date.toString(QStringLiteral("HH:mm:ss"));
  }
  return item;
}

FeedItems makeAll(const std::vector<Item>& specs) {
  FeedItems items;
  for (const Item& spec : specs) items.push_back(make(spec));
  return items;
}

QStringList titlesOf(const FeedItems& parsed, const NewItemDecision& decision) {
  QStringList out;
  for (std::size_t index : decision.added) out << parsed[index].title;
  return out;
}

// The rule alone: which items of a download are new, given what the store
// knows, and in which order they are appended.
TEST(NewItemRule, TakesEveryItemItHasNotSeen) {
  struct Case {
    const char* name;
    std::vector<Item> known;  // stored before
    std::vector<Item> parsed;
    QStringList added;  // in append order
    QString latest;
    int limit = NewItemRule::kDefaultLimit;
  };
  const std::vector<Case> cases = {
      {"a batch with one date: all of them, the document's first as the newest",
       {},
       {{"e", "http://x/e", "2026-12-04 00:00"},
        {"d", "http://x/d", "2026-12-04 00:00"},
        {"c", "http://x/c", "2026-12-04 00:00"},
        {"b", "http://x/b", "2026-12-04 00:00"},
        {"a", "http://x/a", "2026-12-04 00:00"}},
       {"a", "b", "c", "d", "e"},
       "20261204000000"},
      {"listed oldest first",
       {},
       {{"1", "http://x/1", "2026-12-01 00:00"},
        {"2", "http://x/2", "2026-12-02 00:00"},
        {"3", "http://x/3", "2026-12-03 00:00"},
        {"4", "http://x/4", "2026-12-04 00:00"},
        {"5", "http://x/5", "2026-12-05 00:00"},
        {"6", "http://x/6", "2026-12-06 00:00"}},
       {"1", "2", "3", "4", "5", "6"},
       "20261206000000"},
      {"backdated: first seen after a later item, still new",
       {{"b", "http://x/b", "2026-12-09 00:00"}},
       {{"b", "http://x/b", "2026-12-09 00:00"}, {"late", "http://x/late", "2026-12-01 00:00"}},
       {"late"},
       "20261209000000"},
      {"dated a day ahead, then a real one before it",
       {{"ahead", "http://x/ahead", "2026-12-11 06:00"}},
       {{"ahead", "http://x/ahead", "2026-12-11 06:00"}, {"real", "http://x/real", "2026-12-10 11:00"}},
       {"real"},
       "20261211060000"},
      {"far future: its own date sorts it, the latest counts it as the check's time",
       {},
       {{"bogus", "http://x/bogus", "9999-12-31 23:59"}, {"today", "http://x/today", "2026-12-10 09:00"}},
       {"today", "bogus"},
       "20261210120000"},
      {"undated among dated: stored, sorting as the check's time",
       {},
       {{"u1", "http://x/u1", ""},
        {"d2", "http://x/d2", "2026-12-02 00:00"},
        {"u2", "http://x/u2", ""},
        {"d1", "http://x/d1", "2026-12-01 00:00"}},
       {"d1", "d2", "u2", "u1"},
       "20261202000000"},
      {"a link served twice in one document: its first item only",
       {},
       {{"first", "http://x/same", "2026-12-02 00:00"}, {"second", "http://x/same", "2026-12-01 00:00"}},
       {"first"},
       "20261202000000"},
      {"a new date on a known link is no new item",
       {{"old", "http://x/k", "2026-12-01 00:00"}},
       {{"old, redated", "http://x/k", "2026-12-05 00:00"}},
       {},
       "20261205000000"},
      {"linkless: by guid, else by title, date and description",
       {{"g1", "", "2026-12-01 00:00", "guid-1"}, {"plain", "", "2026-12-01 00:00"}},
       {{"g1 renamed", "", "2026-12-01 00:00", "guid-1"},
        {"g2", "", "2026-12-01 00:00", "guid-2"},
        {"plain", "", "2026-12-01 00:00"},
        {"plain", "", "2026-12-02 00:00"}},
       {"g2", "plain"},
       "20261202000000"},
      {"more new items than one check takes: the newest",
       {},
       {{"4", "http://x/4", "2026-12-04 00:00"},
        {"3", "http://x/3", "2026-12-03 00:00"},
        {"2", "http://x/2", "2026-12-02 00:00"},
        {"1", "http://x/1", "2026-12-01 00:00"}},
       {"3", "4"},
       "20261204000000",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSet<QString> known;
    for (const Item& spec : c.known) known.insert(ItemIdentity::of(make(spec)));
    const FeedItems parsed = makeAll(c.parsed);
    const NewItemDecision decision = NewItemRule::decide(parsed, known, QString(), kCheck, c.limit);
    EXPECT_EQ(titlesOf(parsed, decision), c.added);
    EXPECT_EQ(decision.latestKey, c.latest);
    EXPECT_EQ(decision.overLimit, c.limit == NewItemRule::kDefaultLimit ? 0 : 2);
  }
}

TEST(NewItemRule, KeepsTheStoredLatestUnlessALaterOneIsSeen) {
  const FeedItems parsed = makeAll({{"a", "http://x/a", "2026-12-01 00:00"}});
  EXPECT_EQ(NewItemRule::decide(parsed, {}, QStringLiteral("20261205000000"), kCheck).latestKey,
            QStringLiteral("20261205000000"));
  // One an earlier version stopped in the far future is not kept.
  EXPECT_EQ(NewItemRule::decide(parsed, {}, QStringLiteral("99991231235959"), kCheck).latestKey,
            QStringLiteral("20261201000000"));
  EXPECT_EQ(NewItemRule::decide(parsed, {}, QStringLiteral("damaged"), kCheck).latestKey,
            QStringLiteral("20261201000000"));
}

// The rule through the store: what the user deleted and what retention
// removed never comes back while the feed serves it, and stores written
// before identities were kept behave from their next check.
class StoreScenario : public ::testing::Test {
 protected:
  ItemStore store() const { return ItemStore(home.paths().itemStore(QStringLiteral("F"))); }
  QStringList stored() {
    QStringList out;
    if (const std::optional<StoredItems> items = store().LoadStoredItems(messages)) {
      for (const StoredItem& item : items->items) out << item.title;
    }
    return out;
  }
  int merge(const std::vector<Item>& specs, const QDateTime& when = kCheck) {
    return store().MergeNewItems(makeAll(specs), nullptr, when).added;
  }

  test::TempHome home;
  test::ScriptedMessages messages;
};

TEST_F(StoreScenario, ADeletedItemDoesNotReturnWhileServed) {
  const std::vector<Item> feed = {{"b", "http://x/b", "2026-12-02 00:00"}, {"a", "http://x/a", "2026-12-01 00:00"}};
  ASSERT_EQ(merge(feed), 2);
  ASSERT_TRUE(store().ItemOperation(QStringLiteral("http://x/a"), QStringLiteral("del"), false, messages));
  EXPECT_EQ(merge(feed, kCheck.addDays(1)), 0);
  // Still served a year on: still remembered.
  EXPECT_EQ(merge(feed, kCheck.addDays(365)), 0);
  EXPECT_EQ(stored(), QStringList{"b"});
  // A check after a long pause still knows it.
  const std::vector<Item> without = {{"b", "http://x/b", "2026-12-02 00:00"}};
  EXPECT_EQ(merge(without, kCheck.addDays(366)), 0);
  EXPECT_EQ(merge(feed, kCheck.addDays(366 + RemovedItems::kForgetAfterDays + 1)), 0);
  // Seen missing by checks for longer than the memory lasts, it may come back as new.
  EXPECT_EQ(merge(without, kCheck.addDays(500)), 0);
  EXPECT_EQ(merge(without, kCheck.addDays(500 + RemovedItems::kForgetAfterDays + 1)), 0);
  EXPECT_EQ(merge(feed, kCheck.addDays(500 + RemovedItems::kForgetAfterDays + 2)), 1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(StoreScenario, AnItemRetentionRemovedDoesNotReturn) {
  ASSERT_TRUE(store().WriteRetention(RetentionPolicy{1, 0, true}));
  const std::vector<Item> feed = {{"c", "http://x/c", "2026-12-03 00:00"},
                                  {"b", "http://x/b", "2026-12-02 00:00"},
                                  {"a", "http://x/a", "2026-12-01 00:00"}};
  ASSERT_EQ(merge(feed), 3);
  EXPECT_EQ(stored(), QStringList{"c"});
  EXPECT_EQ(merge(feed, kCheck.addDays(1)), 0);
  EXPECT_EQ(stored(), QStringList{"c"});
  // Pruned later by hand, the same.
  ASSERT_TRUE(store().WriteRetention(RetentionPolicy{0, 1, true}));
  EXPECT_EQ(store().Prune(kCheck.addDays(30)), 1);
  EXPECT_EQ(merge(feed, kCheck.addDays(30)), 0);
}

TEST_F(StoreScenario, AStoreFromBeforeTakesTheItemsItLostOnce) {
  // Written by the date rule: the latest id is past an item it never stored,
  // and a linkless item carries no identity beside it.
  const FeedItem kept = make({"kept", "http://x/kept", "2026-12-05 00:00"});
  const FeedItem linkless = make({"linkless", "", "2026-12-04 00:00"});
  home.write(QStringLiteral("Data/F.fdb"),
             "<data><items><item id=\"" + kept.id.toUtf8() +
                 "\" status=\"1\"><title>kept</title><link>http://x/kept</link><date>2026-Dec-05T00:00:00</date>"
                 "<desc>&lt;p&gt;kept&lt;/p&gt;</desc><media/></item>"
                 "<item id=\"\" status=\"0\"><title>linkless</title><link/><date>2026-Dec-04T00:00:00</date>"
                 "<desc>&lt;p&gt;linkless&lt;/p&gt;</desc><media/></item></items>"
                 "<latest>20261205000000</latest></data>\r\n");
  const std::vector<Item> feed = {{"kept", "http://x/kept", "2026-12-05 00:00"},
                                  {"linkless", "", "2026-12-04 00:00", "now-with-a-guid"},
                                  {"lost", "http://x/lost", "2026-12-03 00:00"}};
  EXPECT_EQ(merge(feed), 1);
  EXPECT_EQ(stored(), (QStringList{"kept", "linkless", "lost"}));
  EXPECT_EQ(store().ReadLatestId(), QStringLiteral("20261205000000"));
  EXPECT_EQ(merge(feed, kCheck.addDays(1)), 0);
  // Deleting the old linkless item is remembered too.
  ASSERT_TRUE(store().ItemOperation(ItemRef{QString(), 0}, QStringLiteral("del"), false, messages));
  EXPECT_EQ(merge(feed, kCheck.addDays(2)), 0);
  EXPECT_EQ(stored(), (QStringList{"kept", "lost"}));
}

}  // namespace
}  // namespace tidewell
