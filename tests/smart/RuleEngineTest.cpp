/*
 * Tests how an ordered list of rules turns each new item into a decision of marks and
 * notification, and how those decisions travel. RuleEngine::decide is checked directly, and
 * AnnouncedItems counts what the decisions leave to announce. ItemStore::MergeNewItems runs a hook
 * from RuleEngine::forFeed and stores its marks in the same save. A FeedCheck over a local HTTP
 * server carries the hook from download to store, and the RulesAtMerge fixture reuses one store
 * file, so a second merge sees what the first saved.
 */
#include "core/clsMD5.h"
#include "feeds/FeedCheck.h"
#include "feeds/ItemStore.h"
#include "smart/RuleEngine.h"
#include "support/FeedBuilder.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>

namespace tidewell {
namespace {

using test::TempHome;

// QueryFeed holds an id, a name and a category; the hide rule below is limited to kRadio.id.
const QueryFeed kGazette{QStringLiteral("GAZETTE-ID"), QStringLiteral("Coastal Gazette"), QStringLiteral("News")};
const QueryFeed kRadio{QStringLiteral("RADIO-ID"), QStringLiteral("Radio"), QStringLiteral("Audio")};

// The date is set only when a day is given; the engine cases leave it empty.
FeedItem item(const QString& title, const QString& body, const QString& author = {}, const QString& day = {}) {
  FeedItem it;
  it.title = title;
  it.description = body;
  it.author = author;
  it.link = QStringLiteral("http://example.org/") + title;
  it.id = clsMD5().GetMD5(it.link);
  if (!day.isEmpty()) {
    it.day = day;
    it.month = QStringLiteral("Mar");
    it.year = QStringLiteral("2026");
    it.time = QStringLiteral("08:00:00");
  }
  return it;
}

Rule rule(const char* when, std::initializer_list<const char*> actions, QStringList feeds = {}) {
  Rule r{QString::fromUtf8(when), feeds, {}};
  for (const char* action : actions) r.actions.push_back(*RuleAction::parse(QString::fromUtf8(action)));
  return r;
}

// Each rule sees what the ones before it did; a hand-edited rule that does
// not parse is passed over.
std::vector<Rule> rules() {
  // The second rule matches the Weather label that the first one sets, written in lower case, and
  // "(broken" is the rule that does not parse.
  return {rule("fog OR storm", {"read", "label:Weather"}),
          rule("label:weather", {"no-notify"}),
          rule("author:ann", {"star"}),
          rule("harbour", {"hide"}, {kRadio.id}),
          rule("podcast", {"notify"}),
          rule("(broken", {"star"})};
}

// "read star hidden [labels] notify" of a decision.
std::string summary(const RuleDecision& d) {
  // Indexed by the numeric value of RuleDecision::Notify, so the names must follow the order of
  // its enumerators.
  static const char* const notify[] = {"default", "always", "never"};
  return QStringLiteral("%1 %2 %3 [%4] %5")
      .arg(d.marks.read ? "read" : "unread", d.marks.starred ? "starred" : "-", d.marks.hidden ? "hidden" : "shown",
           d.marks.labels.join(QLatin1Char(',')), QLatin1String(notify[static_cast<int>(d.notify)]))
      .toStdString();
}

TEST(RuleEngine, RulesApplyInListOrderAndNeverHideAStarredItem) {
  const RuleEngine engine(rules());
  struct Case {
    FeedItem item;
    QueryFeed feed;
    const char* decision;
  };
  // Traced for the first case: "fog OR storm" marks it read and labels it Weather, "label:weather"
  // then silences it, and "author:ann" finds its author and stars it.
  const Case cases[] = {
      {item(QStringLiteral("Storm warning"), QStringLiteral("Gale"), QStringLiteral("Ann Lee")), kGazette,
       "read starred shown [Weather] never"},
      {item(QStringLiteral("Fog at the harbour"), QStringLiteral("Thick")), kRadio, "read - hidden [Weather] never"},
      // Hidden by one rule, starred by another: starred wins.
      {item(QStringLiteral("Harbour podcast"), QStringLiteral("Episode"), QStringLiteral("ann")), kRadio,
       "unread starred shown [] always"},
      // The hiding rule is for another feed.
      {item(QStringLiteral("Harbour works"), QStringLiteral("Quay")), kGazette, "unread - shown [] default"},
      {item(QStringLiteral("Regatta"), QStringLiteral("Sails")), kGazette, "unread - shown [] default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.title.toStdString());
    EXPECT_EQ(summary(engine.decide(c.item, c.feed)), c.decision);
  }
  // With no rules, forFeed gives an empty hook, which tests false.
  EXPECT_FALSE(RuleEngine::forFeed(std::make_shared<const RuleEngine>(std::vector<Rule>{}), kGazette));
}

TEST(RuleEngine, AnnouncementsFollowTheDecisions) {
  MergeResult plain;
  plain.added = 3;
  // With no decisions, the count is all added items when the flag is true and none when it is
  // false.
  EXPECT_EQ(AnnouncedItems(plain.decisions, plain.added, true), 3);
  EXPECT_EQ(AnnouncedItems(plain.decisions, plain.added, false), 0);
  MergeResult ruled;
  ruled.added = 5;
  ruled.decisions.resize(5);
  ruled.decisions[0].marks.read = true;                      // marked read: quiet
  ruled.decisions[1].marks.hidden = true;                    // hidden: quiet
  ruled.decisions[2].notify = RuleDecision::Notify::Never;   // silenced
  ruled.decisions[3].notify = RuleDecision::Notify::Always;  // always, also unannounced
  ruled.decisions[3].marks.read = true;
  // Of five added items, decisions 0 and 1 are quiet, 2 is silenced, 3 is Always although read,
  // and 4 is left as it was. True counts 3 and 4, giving 2; false counts only the Always one,
  // giving 1.
  EXPECT_EQ(AnnouncedItems(ruled.decisions, ruled.added, true), 2);
  EXPECT_EQ(AnnouncedItems(ruled.decisions, ruled.added, false), 1);
}

class RulesAtMerge : public ::testing::Test {
 protected:
  // Each call opens the store afresh with a new engine bound to kRadio and counts how often the
  // hook runs.
  MergeResult merge(const FeedItems& parsed) {
    ItemStore store(path());
    auto engine = std::make_shared<const RuleEngine>(rules());
    const RuleHook decide = RuleEngine::forFeed(engine, kRadio);
    store.setRuleHook([this, decide](const FeedItem& it) {
      ++calls;
      return decide(it);
    });
    return store.MergeNewItems(parsed);
  }
  QString path() const { return home.file(QStringLiteral("Data/radio.fdb")); }
  std::vector<StoredItem> stored() {
    test::ScriptedMessages messages;
    auto loaded = ItemStore(path()).LoadStoredItems(messages);
    return loaded ? loaded->items : std::vector<StoredItem>();
  }

  TempHome home;
  int calls = 0;
  // Harbour podcast is dated day 03 and Fog at sea day 02.
  const FeedItems answer{item(QStringLiteral("Harbour podcast"), QStringLiteral("Episode"), {}, QStringLiteral("03")),
                         item(QStringLiteral("Fog at sea"), QStringLiteral("Thick"), {}, QStringLiteral("02"))};
};

// The rules' marks are written in the save that stores the items: a new item
// is ruled once, and an answer seen again rules nothing.
TEST_F(RulesAtMerge, MarksAreStoredWithTheItemsAndNeverTwice) {
  const MergeResult first = merge(answer);
  ASSERT_TRUE(first.saved);
  ASSERT_EQ(first.added, 2);
  ASSERT_EQ(first.decisions.size(), 2u);
  EXPECT_EQ(calls, 2);
  const std::vector<StoredItem> items = stored();
  ASSERT_EQ(items.size(), 2u);
  // Fog at sea comes first in the store; the "fog" rule made it read (status "1") and labelled it
  // Weather.
  EXPECT_EQ(items[0].title, QStringLiteral("Fog at sea"));
  EXPECT_EQ(items[0].status, QStringLiteral("1"));
  EXPECT_EQ(items[0].labels, QStringList{QStringLiteral("Weather")});
  // Harbour podcast is hidden by the harbour rule, which is for Radio only, and stays unread.
  EXPECT_TRUE(items[1].hidden);
  EXPECT_EQ(items[1].status, QStringLiteral("0"));

  // Both items are already stored, so nothing is added and the hook is not called again.
  const MergeResult again = merge(answer);
  EXPECT_EQ(again.added, 0);
  EXPECT_TRUE(again.decisions.empty());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(stored().size(), 2u);
}

// Writes past this size fail as on a full disk, for root as for anyone.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored so that an oversized write fails with an error instead of ending the
  // process; only the soft limit changes, and active_ records whether setrlimit accepted it.
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  // Restores the saved limit first and then the previous signal handler.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  bool active() const { return active_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool active_ = false;
};

// A merge whose save fails stores neither the items nor the rules' marks, as
// a crash before the save would: the next check finds the items new again and
// rules them once.
TEST_F(RulesAtMerge, AFailedSaveLeavesNothingHalfRuled) {
  {
    // Sixteen bytes is too small for the save, so the merge reports it unsaved and keeps neither
    // the items nor the decisions.
    FileSizeLimit full(16);
    ASSERT_TRUE(full.active());
    const MergeResult failed = merge(answer);
    EXPECT_FALSE(failed.saved);
    EXPECT_EQ(failed.added, 0);
    EXPECT_TRUE(failed.decisions.empty());
  }
  // The limit is lifted at the end of the block above, so this load and the retry write normally.
  EXPECT_TRUE(stored().empty());
  const MergeResult retried = merge(answer);
  ASSERT_EQ(retried.added, 2);
  const std::vector<StoredItem> items = stored();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].labels, QStringList{QStringLiteral("Weather")});
  EXPECT_TRUE(items[1].hidden);
}

// The one check path: a download from a local server, parsed and merged with
// the rules a caller hands it.
TEST(RulesInACheck, TheCheckHandsEveryNewItemToTheRules) {
  TempHome home;
  test::TestHttpServer server;
  QByteArray fogItem = test::rssItem(QStringLiteral("Fog warning"), QStringLiteral("http://example.org/fog"),
                                     QStringLiteral("Tue, 03 Mar 2026 08:00:00 GMT"), QStringLiteral("Thick fog"));
  // Adds an author so that the "author:ann" rule stars the fog item.
  fogItem.replace("<title>", "<dc:creator>Ann Lee</dc:creator><title>");
  server.route(
      QStringLiteral("/feed"),
      {.body = test::rss(
           {fogItem, test::rssItem(QStringLiteral("Regatta"), QStringLiteral("http://example.org/r"),
                                   QStringLiteral("Mon, 02 Mar 2026 08:00:00 GMT"), QStringLiteral("Sails"))})});
  FeedCheckRequest request;
  request.url = server.url(QStringLiteral("/feed")).toString();
  request.storePath = home.file(QStringLiteral("Data/gazette.fdb"));
  // Bound to Gazette, so the hide rule for Radio does not apply.
  request.rules = RuleEngine::forFeed(std::make_shared<const RuleEngine>(rules()), kGazette);
  FeedCheck check(nullptr, [] { return true; });
  QSignalSpy finished(&check, &FeedCheck::finished);
  ASSERT_TRUE(check.start(request));
  ASSERT_TRUE(finished.wait(10000));
  // The first argument of the finished signal carries the FeedCheckResult.
  const auto result = finished.at(0).at(0).value<FeedCheckResult>();
  ASSERT_EQ(result.outcome, CheckOutcome::NewItems);
  ASSERT_EQ(result.merge.decisions.size(), 2u);
  // Fog warning is at index 1 of addedItems, and decision 1 carries its rule results.
  EXPECT_EQ(result.merge.addedItems[1].title, QStringLiteral("Fog warning"));
  EXPECT_EQ(summary(result.merge.decisions[1]), "read starred shown [Weather] never");
  EXPECT_EQ(summary(result.merge.decisions[0]), "unread - shown [] default");
  // Fog warning is read and silenced, so only Regatta is announced.
  EXPECT_EQ(AnnouncedItems(result.merge.decisions, result.merge.added, true), 1);
  const QByteArray stored = home.read(QStringLiteral("Data/gazette.fdb"));
  // The file holds the fog item as read and starred, with its author and the Weather label.
  EXPECT_TRUE(stored.contains("status=\"1\" starred=\"1\"")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("<author>Ann Lee</author><labels><label>Weather</label></labels>"))
      << stored.toStdString();
}

}  // namespace
}  // namespace tidewell
