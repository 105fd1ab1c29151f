// The search language over the item index must mean what it means in memory:
// every query of the table is run both ways over the same stored items, and
// both must give the expected titles.
#include "core/clsMD5.h"
#include "feeds/FeedReading.h"
#include "feeds/ItemIndex.h"
#include "feeds/ItemStore.h"
#include "feeds/QueryItems.h"
#include "feeds/StoreEdits.h"
#include "query/QueryMatcher.h"
#include "query/QueryParser.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::ScriptedMessages;
using test::TempHome;

// Each id names its own item store file, and a feed: term can also match a feed by its full id.
const QString kGazette = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000A");
const QString kPilot = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000B");
const QString kRadio = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000C");

// The link is built from the title and the id is the MD5 of that link, so ref(title) finds the
// same item again.
FeedItem item(const QString& title, const QString& body, const QString& date = {}) {
  FeedItem it;
  it.title = title;
  it.description = body;
  it.link = QStringLiteral("http://example.org/") + title;
  it.id = clsMD5().GetMD5(it.link);
  // The date splits on single spaces into day, month, year and time; an empty date leaves those
  // fields unset, as for both radio items.
  if (!date.isEmpty()) {  // "10 Mar 2026 08:00:00"
    const QStringList parts = date.split(QLatin1Char(' '));
    it.day = parts[0];
    it.month = parts[1];
    it.year = parts[2];
    it.time = parts[3];
  }
  return it;
}

// Refers to an item by the same link that item() builds from the title.
ItemRef ref(const QString& title) { return ItemRef::fromLink(QStringLiteral("http://example.org/") + title); }

class IndexQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The body splits "harbour" across an em tag, so matching "harbour" or "the har"* needs markup
    // dropped before words are taken.
    FeedItem tide =
        item(QStringLiteral("Tide tables"), QStringLiteral("<p>Spring <b>tides</b> at the <em>har</em>bour</p>"),
             QStringLiteral("10 Mar 2026 08:00:00"));
    tide.author = QStringLiteral("Ann Lee");
    FeedItem storm = item(QStringLiteral("Storm warning"), QStringLiteral("Gale along the coast"),
                          QStringLiteral("20 Dec 2025 00:00:00"));
    storm.author = QStringLiteral("Ann Lee");
    // The Café body holds an entity that must decode to é for "CAFE quay" to match.
    store(kGazette, {tide,
                     item(QStringLiteral("Café opens"), QStringLiteral("A new caf&eacute; by the quay"),
                          QStringLiteral("02 Mar 2026 09:00:00")),
                     storm});
    FeedItem ferry =
        item(QStringLiteral("Ferry notice"), QStringLiteral("The ferry runs late; e-mail the harbour master"),
             QStringLiteral("01 Mar 2026 12:00:00"));
    ferry.author = QStringLiteral("Bob");
    store(kPilot, {ferry});
    FeedItem podcast = item(QStringLiteral("Harbour podcast"), QStringLiteral("Episode 12 about the tide"));
    podcast.media = QStringLiteral("http://example.org/e12.mp3");
    // Hidden harbour matches "harbour" in its title, but the edit below hides it, so no query may
    // return it.
    store(kRadio, {podcast, item(QStringLiteral("Hidden harbour"), QStringLiteral("a rule took it away"))});

    index.sync({kGazette, kPilot, kRadio});
    FeedReading reading(home.paths(), index, messages);
    ASSERT_TRUE(reading.SetRead(kGazette, ref(QStringLiteral("Café opens")), true));
    ASSERT_TRUE(reading.SetStarred(kGazette, ref(QStringLiteral("Storm warning")), true));
    ASSERT_TRUE(reading.SetRead(kPilot, ref(QStringLiteral("Ferry notice")), true));
    ASSERT_TRUE(reading.SetStarred(kPilot, ref(QStringLiteral("Ferry notice")), true));
    ASSERT_TRUE(reading.SetLabel(kGazette, ref(QStringLiteral("Tide tables")), QStringLiteral("Work"), true));
    // Given with two spaces, this label is counted as "Work Trips" and stored that way, so inner
    // spacing collapses to one space.
    ASSERT_TRUE(reading.SetLabel(kRadio, ref(QStringLiteral("Harbour podcast")), QStringLiteral("Work  Trips"), true));
    ItemChange hide;
    hide.item = ref(QStringLiteral("Hidden harbour"));
    hide.hide = true;
    // StoreEdits writes the hidden mark straight into the radio store without the index, so
    // refresh(kRadio) is needed before the index sees it.
    ASSERT_EQ(StoreEdits(home.paths().itemStore(kRadio)).apply({hide}).changed, 1);
    index.refresh(kRadio);
    // Any message during setup means the fixture itself failed, so the texts are printed.
    ASSERT_TRUE(messages.empty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
  }

  void store(const QString& feed, const FeedItems& items) {
    const ItemStore s(home.paths().itemStore(feed));
    ASSERT_TRUE(s.MergeNewItems(items).saved);
  }

  // The titles the index finds, sorted.
  QStringList indexed(const Query& query) {
    QStringList titles;
    // find returns hits in its own order; sorting makes the two lists comparable.
    for (const ItemHit& hit : index.find(query, scope)) titles << hit.title;
    titles.sort();
    return titles;
  }

  // The titles the matcher takes from the stores themselves, sorted.
  QStringList matched(const Query& query) {
    // The matcher takes the same fixed now as the index, so age: terms agree.
    const QueryMatcher matcher(query, scope.now);
    QStringList titles;
    for (const QueryFeed& feed : scope.feeds) {
      const auto stored = ItemStore(home.paths().itemStore(feed.id)).LoadStoredItems(messages);
      for (const StoredItem& it : stored->items) {
        // The hidden flag is checked here by hand to mirror what the index leaves out, and each
        // stored item is paired with its QueryFeed so feed: and category: terms can see the feed.
        if (!it.hidden && matcher.matches(PreparedItem(QueryItems::fromStored(it, feed)))) titles << it.title;
      }
    }
    titles.sort();
    return titles;
  }

  TempHome home;
  ScriptedMessages messages;
  ItemIndex index{home.paths()};
  // The fixed now of 12 Mar 2026, midnight UTC, keeps age: stable: Tide tables of 10 Mar is two
  // days old, under 7d, and Storm warning of 20 Dec 2025 is over 30d.
  QueryScope scope{{{kGazette, QStringLiteral("Coastal Gazette"), QStringLiteral("News")},
                    {kPilot, QStringLiteral("Pilot"), QStringLiteral("News")},
                    {kRadio, QStringLiteral("Radio"), QStringLiteral("Audio")}},
                   {},
                   QDateTime(QDate(2026, 3, 12), QTime(0, 0), Qt::UTC)};
};

TEST_F(IndexQueryTest, TheIndexAndTheMatcherAgree) {
  struct Case {
    const char* query;
    const char* titles;  // sorted, "|" between
  };
  // A worked example: "\"the har\"*" matches Ferry's "the harbour master" and Tide's "at the
  // harbour" once markup is dropped. "feed:nowhere OR tide" shows that an unknown feed matches
  // nothing, while the OR branch still finds "tide" in both Tide tables and the podcast body. The
  // empty query returns every visible item and leaves out Hidden harbour.
  const Case cases[] = {
      {"", "Café opens|Ferry notice|Harbour podcast|Storm warning|Tide tables"},
      {"harbour", "Ferry notice|Harbour podcast|Tide tables"},
      {"harbour -is:read", "Harbour podcast|Tide tables"},
      {"CAFE quay", "Café opens"},
      {"\"harbour master\"", "Ferry notice"},
      {"\"master harbour\"", ""},
      {"tid*", "Harbour podcast|Tide tables"},
      {"\"the har\"*", "Ferry notice|Tide tables"},
      {"title:harbour", "Harbour podcast"},
      {"text:harbour", "Ferry notice|Tide tables"},
      {"author:ann", "Storm warning|Tide tables"},
      {"author:ann -storm", "Tide tables"},
      {"feed:gazette is:unread", "Storm warning|Tide tables"},
      {"feed:"
       "AAAAAAAA-0000-0000-0000-00000000000B",
       "Ferry notice"},
      {"category:news -feed:pilot", "Café opens|Storm warning|Tide tables"},
      {"feed:nowhere OR tide", "Harbour podcast|Tide tables"},
      {"is:starred OR label:work", "Ferry notice|Storm warning|Tide tables"},
      {"has:enclosure", "Harbour podcast"},
      {"label:\"WORK trips\"", "Harbour podcast"},
      {"after:2026-03-01 before:2026-03-03", "Café opens|Ferry notice"},
      {"age:<7d", "Tide tables"},
      {"age:>30d", "Storm warning"},
      {"NOT harbour", "Café opens|Storm warning"},
      {"storm OR (ferry -is:starred)", "Storm warning"},
      {"-is:read -harbour", "Storm warning"},
      {"(tide OR gale) -label:work", "Harbour podcast|Storm warning"},
      {"-harbour -cafe", "Storm warning"},
      {"(harbour OR is:starred) (author:ann OR podcast)", "Harbour podcast|Storm warning|Tide tables"},
  };
  // Every query must parse; each is then checked against the index and against the matcher with
  // the same expected string.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const QueryParse parsed = QueryParser::parse(QString::fromUtf8(c.query));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(indexed(parsed.query).join(QLatin1Char('|')).toStdString(), c.titles);
    EXPECT_EQ(matched(parsed.query).join(QLatin1Char('|')).toStdString(), c.titles);
  }
}

TEST_F(IndexQueryTest, CountsAndLabelsLeaveHiddenItemsOut) {
  // Counts read as unread, total, starred: radio holds two items, but the hidden one is left out,
  // leaving one unread of one.
  EXPECT_EQ(index.counts(kRadio), (FeedCounts{1, 1, 0}));
  const Query harbour = QueryParser::parse(QStringLiteral("harbour")).query;
  // Harbour matches Ferry (read, starred), the podcast and Tide (both unread): 2 unread of 3, one
  // starred.
  EXPECT_EQ(index.count(harbour, scope), (FeedCounts{2, 3, 1}));
  QueryScope radio = scope;
  radio.feedId = kRadio;
  // Narrowed to the radio feed, only the podcast remains.
  EXPECT_EQ(index.count(harbour, radio), (FeedCounts{1, 1, 0}));
  // The viewer's filter over the old word search does not see it either.
  ItemSearch words;
  words.words = QStringList{QStringLiteral("rule")};
  // "rule" appears only in the hidden item's body.
  EXPECT_TRUE(index.search(words).empty());

  // Tide has "Work" and the podcast has "Work Trips", each one unread of one.
  EXPECT_EQ(index.labelCounts(),
            (std::vector<LabelCount>{{QStringLiteral("Work"), 1, 1}, {QStringLiteral("Work Trips"), 1, 1}}));
  FeedReading reading(home.paths(), index, messages);
  // One label whatever its spelling; taken off in any spelling.
  ASSERT_TRUE(reading.SetLabel(kPilot, ref(QStringLiteral("Ferry notice")), QStringLiteral("work"), true));
  ASSERT_TRUE(reading.SetLabel(kPilot, ref(QStringLiteral("Ferry notice")), QStringLiteral("WORK"), true));
  // Both spellings on Ferry make one label, so Work now has Tide (unread) and Ferry (read): 1
  // unread of 2.
  EXPECT_EQ(index.labelCounts().front(), (LabelCount{QStringLiteral("Work"), 1, 2}));
  ASSERT_TRUE(reading.SetLabel(kGazette, ref(QStringLiteral("Tide tables")), QStringLiteral(" wOrk "), false));
  // Taking Tide's label off with a padded, mixed-case spelling leaves only Ferry's, which shows in
  // the spelling Ferry was first given, "work".
  EXPECT_EQ(index.labelCounts().front(), (LabelCount{QStringLiteral("work"), 0, 1}));
  // An unknown item and a blank label are both refused.
  EXPECT_FALSE(reading.SetLabel(kGazette, ref(QStringLiteral("No such item")), QStringLiteral("Work"), true));
  EXPECT_FALSE(reading.SetLabel(kGazette, ref(QStringLiteral("Tide tables")), QStringLiteral("  "), true));
  EXPECT_TRUE(messages.empty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

// Labels and the hidden mark are elements older versions skip: every element
// they read stays where it was, and the store loads as before.
TEST_F(IndexQueryTest, MarksStayAfterTheElementsOlderVersionsRead) {
  // The label list comes after the media element, and the hidden mark after an empty media
  // element, just before the item closes.
  const QByteArray radio = home.read(QStringLiteral("Data/") + kRadio + QStringLiteral(".fdb"));
  EXPECT_TRUE(radio.contains("<media>http://example.org/e12.mp3</media><labels><label>Work Trips</label></labels>"))
      << radio.toStdString();
  EXPECT_TRUE(radio.contains("<media/><hidden/></item>")) << radio.toStdString();
  const auto stored = ItemStore(home.paths().itemStore(kRadio)).LoadStoredItems(messages);
  ASSERT_EQ(stored->items.size(), 2u);
  for (const StoredItem& it : stored->items) {
    const bool podcast = it.title == QLatin1String("Harbour podcast");
    EXPECT_EQ(it.labels, podcast ? QStringList{QStringLiteral("Work Trips")} : QStringList());
    EXPECT_EQ(it.hidden, !podcast);
  }
}

// An index of the layout before labels is built anew from the stores without
// calling itself damaged (which would tell the user so).
TEST(IndexUpgrade, AnOlderIndexIsBuiltAnewSilently) {
  TempHome home;
  const ItemStore s(home.paths().itemStore(kPilot));
  ASSERT_TRUE(s.MergeNewItems({item(QStringLiteral("Ferry notice"), QStringLiteral("late"))}).saved);
  {
    // A separate named connection writes a bare meta table saying schema 1 where the index file
    // belongs.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
    db.setDatabaseName(home.file(ItemIndex::fileName()));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO meta VALUES ('schema', '1')")));
    // The query is finished, the connection closed and then removed, so no handle to the file is
    // left before ItemIndex opens it.
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("older"));
  ItemIndex index(home.paths());
  // Created rather than Replaced: an old layout is not reported as damage.
  EXPECT_EQ(index.open(), ItemIndex::OpenState::Created);
  index.sync({kPilot});
  // The rebuilt index reads the one stored item: one unread of one.
  EXPECT_EQ(index.counts(kPilot), (FeedCounts{1, 1, 0}));
}

}  // namespace
}  // namespace tidewell
