/*
 * Runs the command-line check against feeds served by the fixture's local server, then verifies
 * what it prints, logs and stores. Each test routes URLs on server and either sets the schedule
 * list through schedule() or adds feeds to the database through mCategories and mFeeds. It then
 * starts the CLI with --home pointing at the fixture's temporary home. Results are read back
 * through the fixture's helpers: logLines and logText for the check log, feedBlock for one feed's
 * section of it, and storedTitles or ItemStore for what was saved. A second check in the same home
 * shows that stored items are not announced again.
 */
#include "SchedulerFixture.h"
#include "support/CliRunner.h"

#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
#include "feeds/ItemStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTimer>

namespace tidewell::test {
namespace {

using SchedulerCli = SchedulerFixture;

// Of two scheduled feeds, one serves two RSS items and the other answers 404. The check still
// exits 0, announces only the feed with new items, and logs that it tried the failing one.
TEST_F(SchedulerCli, CheckRunsTheScheduleListAndPrintsTheAnnouncement) {
  server.route(QStringLiteral("/good.xml"),
               {.body = rssFeed({{"b", "Fri, 04 Dec 2026 09:16:03 GMT"}, {"a", "Thu, 03 Dec 2026 09:16:03 GMT"}})});
  // An HTML body with status 404: the exit code 0 below shows that one failing feed does not fail
  // the whole run.
  server.route(QStringLiteral("/gone.xml"), {.status = 404, .body = "<html>gone</html>"});
  const ScheduleEntry good = entry(QStringLiteral("Good Feed"), server.url(QStringLiteral("/good.xml")));
  const ScheduleEntry gone = entry(QStringLiteral("Gone Feed"), server.url(QStringLiteral("/gone.xml")));
  schedule({good, gone});

  const CliRun run = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("check")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Only feeds with new items get an announcement line; the count is 2 because both items are new
  // on this first run.
  EXPECT_EQ(run.out, QByteArray("Good Feed -- 2 New Items\n"));
  EXPECT_EQ(run.err, QByteArray());  // progress lines only on a terminal
  // The feed's log block records parsing, the count found and completion, each line indented four
  // spaces.
  EXPECT_EQ(
      feedBlock(QStringLiteral("Good Feed")),
      block(QStringLiteral("Good Feed"), {"    Parsing Feed content ...", "    2 New Items found!", "    Done!"}));
  EXPECT_TRUE(logLines().contains(QStringLiteral("Checking Gone Feed")));
  // storedTitles returns a before b, although the feed lists b first.
  EXPECT_EQ(storedTitles(good), (QStringList{"a", "b"}));

  // Nothing new the second time: the run still succeeds, silently.
  const CliRun again = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("check")});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, QByteArray());
  // Both runs log a start line, so a count of two shows that the second, silent run did check
  // rather than stop early.
  EXPECT_EQ(logText().count(QStringLiteral("Scheduled Check Started")), 2);
}

// A feed id argument makes check read that feed from the feed database, so it works with an empty
// schedule list.
TEST_F(SchedulerCli, CheckWithIdsRunsThoseFeedsOfTheDatabase) {
  server.route(QStringLiteral("/one.xml"), {.body = rssFeed({{"x", "Fri, 04 Dec 2026 09:16:03 GMT"}})});
  mCategories categories(home.paths(), messages);
  ASSERT_TRUE(categories.AddCategory(QStringLiteral("News")));
  FeedRecord record;
  record.category = QStringLiteral("News");
  record.name = QStringLiteral("Only One");
  record.url = server.url(QStringLiteral("/one.xml")).toString();
  // The fresh id is what the check command names below.
  record.id = util::NewFeedID();
  ASSERT_TRUE(mFeeds(home.paths(), messages).AddFeed(record));
  schedule({});  // the schedule list is not consulted

  const CliRun run = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("check"), record.id});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QByteArray("Only One -- 1 New Items\n"));
  EXPECT_TRUE(logLines().contains(QStringLiteral("Checking Only One")));

  // Refused invocations: each exits with its own code and prints nothing to standard output.
  struct Case {
    QStringList args;
    int exitCode;
  };
  for (const Case& c :
       {Case{{QStringLiteral("00000000-0000-0000-0000-000000000000")}, 1}, Case{{QStringLiteral("--all")}, 2}}) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun refused = runCli(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("check")} + c.args);
    EXPECT_EQ(refused.exitCode, c.exitCode);
    EXPECT_EQ(refused.out, QByteArray());
  }
  // One start line in total: only the successful run above began a scheduled check, so neither
  // refused run started one.
  EXPECT_EQ(logText().count(QStringLiteral("Scheduled Check Started")), 1);
}

// Real feeds that the date rule stored only in part: every item of the first
// check is stored, and the second check stores nothing again.
TEST_F(SchedulerCli, CheckStoresEveryItemOfRealFeeds) {
  // Without the corpus files the test is skipped rather than failed.
  const QDir corpus(TempHome::corpusDir());
  struct Case {
    const char* file;
    qint16 type;  // 0 RSS, 1 ATOM
  };
  QList<ScheduleEntry> entries;
  QList<int> parsed;
  for (const Case& c : {Case{"atom-heise-atom.xml", 1}, Case{"rss2-linux_org_ru.xml", 0}}) {
    QFile file(corpus.filePath(QString::fromLatin1(c.file)));
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    const QByteArray body = file.readAll();
    const QString path = QLatin1Char('/') + QString::fromLatin1(c.file);
    server.route(path, {.body = body});
    entries << entry(QString::fromLatin1(c.file), server.url(path), c.type);
    // The parse command on the same file gives the expected item count, taken as one output line
    // per item.
    const CliRun parse = runCli({QStringLiteral("parse"), file.fileName()});
    ASSERT_EQ(parse.exitCode, 0) << parse.err.toStdString();
    parsed << static_cast<int>(parse.out.count('\n'));
  }
  schedule(entries);
  const CliRun run = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("check")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  for (int i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].caption.toStdString());
    // With only a line or two of parse output, the equality below would prove little about storing
    // every item.
    ASSERT_GT(parsed[i], 2);
    EXPECT_EQ(storedTitles(entries[i]).size(), parsed[i]);
    // The announcement uses the schedule entry's caption, here the corpus file name, followed by
    // the parsed count.
    EXPECT_TRUE(run.out.contains(entries[i].caption.toUtf8() + " -- " + QByteArray::number(parsed[i]) + " New Items"))
        << run.out.toStdString();
  }
  // A second check over the same unchanged bodies stores and announces nothing.
  const CliRun again = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("check")});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, QByteArray());
}

// The user's rules meet each new item as the check stores it: the marks are
// stored with the item, the counts follow, and the announcement leaves out
// what a rule silenced or marked read.
TEST_F(SchedulerCli, RulesActOnTheItemsTheCheckStores) {
  // Three items: one for the storm rule, one for the harbour rule within category News, and one
  // that no rule names. The lowercase rule words still match the capitalised titles, as the marks
  // below show.
  server.route(QStringLiteral("/coast.xml"), {.body = rssFeed({{"Storm at sea", "Fri, 04 Dec 2026 09:16:03 GMT"},
                                                               {"Harbour reopens", "Thu, 03 Dec 2026 09:16:03 GMT"},
                                                               {"Calm day", "Wed, 02 Dec 2026 09:16:03 GMT"}})});
  mCategories categories(home.paths(), messages);
  ASSERT_TRUE(categories.AddCategory(QStringLiteral("News")));
  FeedRecord record;
  record.category = QStringLiteral("News");
  record.name = QStringLiteral("Coast");
  record.url = server.url(QStringLiteral("/coast.xml")).toString();
  record.id = util::NewFeedID();
  ASSERT_TRUE(mFeeds(home.paths(), messages).AddFeed(record));
  schedule({});
  const QStringList inHome{QStringLiteral("--home"), home.path()};
  // The third rule names a feed other than Coast, so its hide action must leave every item here
  // alone.
  for (const QStringList& rule : {QStringList{"--when", "storm", "--then", "read", "no-notify"},
                                  QStringList{"--when", "category:News harbour", "--then", "star", "label:Port"},
                                  QStringList{"--when", "feed:Elsewhere", "--then", "hide"}}) {
    const CliRun added = runCli(inHome + QStringList{QStringLiteral("rule"), QStringLiteral("add")} + rule);
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  }

  const CliRun run = runCli(inHome + QStringList{QStringLiteral("check"), record.id});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Three items are new but the announcement counts two: the storm item, marked read and
  // no-notify, is left out.
  EXPECT_EQ(run.out, QByteArray("Coast -- 2 New Items\n"));
  // The log still counts all three new items; only the announcement drops the silenced one.
  EXPECT_TRUE(logLines().contains(QStringLiteral("    3 New Items found!")));

  // Loads the feed's item store directly, to check the marks saved with each item.
  const std::optional<StoredItems> stored = ItemStore(home.paths().itemStore(record.id)).LoadStoredItems(messages);
  ASSERT_TRUE(stored);
  struct Marks {
    bool read;
    bool starred;
    QStringList labels;
  };
  QMap<QString, Marks> marks;
  for (const StoredItem& item : stored->items) {
    // Read state is stored as a status string; any nonzero integer after trimming counts as read.
    marks.insert(item.title, {item.status.trimmed().toInt() != 0, item.starred, item.labels});
  }
  // All three items are stored; the rules changed marks only.
  ASSERT_EQ(marks.size(), 3);
  EXPECT_TRUE(marks[QStringLiteral("Storm at sea")].read);
  EXPECT_FALSE(marks[QStringLiteral("Storm at sea")].starred);
  EXPECT_FALSE(marks[QStringLiteral("Harbour reopens")].read);
  EXPECT_TRUE(marks[QStringLiteral("Harbour reopens")].starred);
  EXPECT_EQ(marks[QStringLiteral("Harbour reopens")].labels, QStringList{QStringLiteral("Port")});
  EXPECT_FALSE(marks[QStringLiteral("Calm day")].read);
  EXPECT_TRUE(marks[QStringLiteral("Calm day")].labels.isEmpty());

  // The unread count of 2 comes from the read mark stored for Storm at sea.
  const CliRun unread = runCli(inHome + QStringList{QStringLiteral("unread"), QStringLiteral("--json")});
  ASSERT_EQ(unread.exitCode, 0) << unread.err.toStdString();
  EXPECT_TRUE(unread.out.contains("\"unread\":2")) << unread.out.toStdString();
}

}  // namespace
}  // namespace tidewell::test
