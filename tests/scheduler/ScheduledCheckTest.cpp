/*
 * Drives the feed scheduler end to end against a local test HTTP server and checks the schedule
 * log line by line, the item stores, the new-items notification and the shared run state. Each
 * test routes server paths to canned, delayed, stalled or held answers, builds schedule entries
 * pointing at them, runs a check either to completion or started asynchronously, and compares the
 * log against the expected blocks. Between runs within one test the log file is removed so that
 * each feed's block is read from that run only. The fixture's server, home folder, settings, state
 * and notifier are shared by every step of a test.
 */
#include "SchedulerFixture.h"
#include "core/clsMD5.h"
#include "feeds/CheckReport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

#include <pugixml.hpp>

namespace tidewell::test {
namespace {

// Three dated items listed newest first; the newest one's date becomes the latest id once a check
// stores them.
const std::vector<TestItem> kThreeNewestFirst = {
    {QStringLiteral("third"), QStringLiteral("Fri, 04 Dec 2026 09:16:03 GMT")},
    {QStringLiteral("second"), QStringLiteral("Thu, 03 Dec 2026 08:00:00 GMT")},
    {QStringLiteral("first"), QStringLiteral("Wed, 02 Dec 2026 07:00:00 GMT")}};

using SchedulerRun = SchedulerFixture;

// Covers one feed that answers and one that never does, and checks the whole log, both stores, the
// single notification and the final state.
TEST_F(SchedulerRun, TwoFeedsLogExactlyAsDocumented) {
  server.route(QStringLiteral("/news.xml"), {.body = rssFeed(kThreeNewestFirst)});
  // A stalled route never answers, so this feed can only end through the scheduler's timeout.
  server.route(QStringLiteral("/silent.xml"), {.stall = true});
  const ScheduleEntry news = entry(QStringLiteral("Daily News"), server.url(QStringLiteral("/news.xml")));
  const ScheduleEntry silent = entry(QStringLiteral("Silent Server"), server.url(QStringLiteral("/silent.xml")));
  schedule({news, silent});
  // With 400 ms the stalled request gives up quickly, and the second block ends with the timeout
  // error line instead of a parsing line.
  scheduler->setTimeoutMs(400);

  ASSERT_TRUE(scheduler->RunScheduledCheck());

  const QStringList expected = {
      QString(70, QLatin1Char('=')),
      QStringLiteral("Scheduled Check Started (<date>)"),
      QString(),
      QString(),
      QStringLiteral("Checking Daily News"),
      QStringLiteral("    Sending Request to Source Server ..."),
      QStringLiteral("    Request Sent, Waiting for Server Response ..."),
      QStringLiteral("    Parsing Feed content ..."),
      QStringLiteral("    3 New Items found!"),
      QStringLiteral("    Done!"),
      QString(),
      QString(),
      QStringLiteral("Checking Silent Server"),
      QStringLiteral("    Sending Request to Source Server ..."),
      QStringLiteral("    Request Sent, Waiting for Server Response ..."),
      QStringLiteral("--> Error: Server did not respond in timely manner. Application failed to fetch Feed Data!"),
      QString(),
      QString(),
      QStringLiteral("Scheduled Check Finished (<date>)"),
      QString(),
  };
  // Dates in the start and finish lines read as the date placeholder here, so the comparison does
  // not depend on when the test runs.
  EXPECT_EQ(logLines(), expected);
  // Every line feed must follow a carriage return: the log is written with CRLF line ends
  // throughout.
  EXPECT_FALSE(logText().contains(QRegularExpression(QStringLiteral("[^\r]\n"))));

  // Listed newest first, stored oldest first; the newest one's key is the latest id.
  EXPECT_EQ(storedTitles(news), (QStringList{"first", "second", "third"}));
  // The latest id is the newest item's date as year, month, day, hour, minute and second digits,
  // taken from the item listed first.
  EXPECT_EQ(store(news).ReadLatestId(), QStringLiteral("20261204091603"));
  // A feed that failed to fetch leaves no store file behind.
  EXPECT_FALSE(QFile::exists(store(silent).path()));

  // One notification covers the whole run, and it lists only the feed that brought new items.
  ASSERT_EQ(notifier.shown.size(), 1u);
  const NewItemsNotification& shown = notifier.shown.front();
  EXPECT_EQ(shown.lines, QStringList{QStringLiteral("Daily News -- 3 New Items")});
  EXPECT_FALSE(shown.autoClose);
  EXPECT_FALSE(shown.canGainFocus);
  EXPECT_TRUE(shown.makeTransparent);
  EXPECT_EQ(shown.transparencyPercentage, 10);
  EXPECT_FALSE(shown.playSound);
  EXPECT_FALSE(state.Running);
  EXPECT_FALSE(state.inProgress);
  // The summary keeps the feed's name, its new-item count and its id, one entry per feed with new
  // items.
  EXPECT_EQ(state.summary, (QList<NewItemsEntry>{{QStringLiteral("Daily News"), 3, news.feedId}}));
}

// With no entries scheduled, the run still writes the rule and the start and finish lines, with
// the notice between them and no feed blocks.
TEST_F(SchedulerRun, EmptyScheduleLogsOnlyTheBlocksAndTheNotice) {
  schedule({});
  ASSERT_TRUE(scheduler->RunScheduledCheck());
  const QStringList expected = {QString(70, QLatin1Char('=')),
                                QStringLiteral("Scheduled Check Started (<date>)"),
                                QString(),
                                QString(),
                                QStringLiteral("No Feed Sources found Configured for Schduled check!"),
                                QStringLiteral("Scheduled Check Finished (<date>)"),
                                QString()};
  EXPECT_EQ(logLines(), expected);
  // Nothing new was found, so no notification is shown.
  EXPECT_TRUE(notifier.shown.empty());
  EXPECT_FALSE(state.inProgress);
}

TEST_F(SchedulerRun, LogRestartsAtItsSizeLimit) {
  struct Case {
    qint64 size;
    bool restarted;
  };
  // An existing log longer than 512000 bytes is started over; one of exactly 512000 bytes is
  // appended to.
  for (const Case& c : {Case{512001, true}, Case{512000, false}, Case{600000, true}}) {
    SCOPED_TRACE(c.size);
    // The log is overwritten with filler of the case's size before each write.
    home.write(QStringLiteral("schedule.log"), QByteArray(c.size, 'x'));
    scheduler->WriteScheduleLog(QStringLiteral("next line"));
    const QByteArray bytes = home.read(QStringLiteral("schedule.log"));
    if (c.restarted) {
      // A restarted log holds only the new line and its CRLF.
      EXPECT_EQ(bytes, QByteArray("next line\r\n"));
    } else {
      // "next line" plus CRLF adds 11 bytes, so 512000 bytes grow to 512011.
      EXPECT_EQ(bytes.size(), c.size + 11);
      EXPECT_TRUE(bytes.endsWith("xnext line\r\n"));
    }
  }
}

// Which parsed items a feed's check stores, and the count it announces: every
// item not stored yet, whatever its date and its place in the document.
TEST_F(SchedulerRun, NewItemsAreThoseNotSeenBefore) {
  struct Case {
    const char* name;
    // An empty store means no file is written, so the feed starts with nothing stored.
    QByteArray store;  // "" = no store
    std::vector<TestItem> items;
    QString resultLine;
    QStringList stored;
    QString latestAfter;
  };
  // A hand-built store that already holds the second item, keyed by the MD5 of its link, with its
  // own date as the latest id.
  const QByteArray secondStored =
      "<data><items><item id=\"" + clsMD5().GetMD5(QStringLiteral("http://example.invalid/second")).toUtf8() +
      "\" status=\"1\"><title>second</title><link>http://example.invalid/second</link>"
      "<date>2026-Dec-03T08:00:00</date><desc>d</desc><media/></item></items><latest>20261203080000</latest></data>";
  // In the store case the feed lists third, second and first; second is known, so two are new, and
  // the stored order puts the known one first and then the new ones oldest first. Five items
  // sharing one date are all new, and a feed listed oldest first is stored in the order given.
  const std::vector<Case> cases = {
      {"three newest first, no store",
       {},
       kThreeNewestFirst,
       "    3 New Items found!",
       {"first", "second", "third"},
       "20261204091603"},
      {"a store from before: the older item it never kept arrives now",
       secondStored,
       kThreeNewestFirst,
       "    2 New Items found!",
       {"second", "first", "third"},
       "20261204091603"},
      {"a batch of one date is counted whole",
       {},
       {{"e", "Fri, 04 Dec 2026 00:00:00 GMT"},
        {"d", "Fri, 04 Dec 2026 00:00:00 GMT"},
        {"c", "Fri, 04 Dec 2026 00:00:00 GMT"},
        {"b", "Fri, 04 Dec 2026 00:00:00 GMT"},
        {"a", "Fri, 04 Dec 2026 00:00:00 GMT"}},
       "    5 New Items found!",
       {"a", "b", "c", "d", "e"},
       "20261204000000"},
      {"listed oldest first",
       {},
       {{"older", "Thu, 03 Dec 2026 08:00:00 GMT"}, {"newest", "Fri, 04 Dec 2026 09:16:03 GMT"}},
       "    2 New Items found!",
       {"older", "newest"},
       "20261204091603"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.route(QStringLiteral("/feed.xml"), {.body = rssFeed(c.items)});
    const ScheduleEntry feed = entry(QStringLiteral("Feed"), server.url(QStringLiteral("/feed.xml")));
    // The store path is the feed id with the .fdb extension under the Data folder of the home.
    if (!c.store.isEmpty()) home.write(QStringLiteral("Data/") + feed.feedId + QStringLiteral(".fdb"), c.store);
    // The log is removed so that feedBlock sees only this run's block for the feed.
    QFile::remove(home.file(QStringLiteral("schedule.log")));
    ASSERT_TRUE(scheduler->RunScheduledCheck({feed}));
    // An empty result line would expect no lines after the request lines.
    const QStringList result =
        c.resultLine.isEmpty() ? QStringList{} : QStringList{"    Parsing Feed content ...", c.resultLine, "    Done!"};
    EXPECT_EQ(feedBlock(QStringLiteral("Feed")), block(QStringLiteral("Feed"), result));
    EXPECT_EQ(storedTitles(feed), c.stored);
    EXPECT_EQ(store(feed).ReadLatestId(), c.latestAfter);
    // The next run finds nothing new and announces nothing.
    QFile::remove(home.file(QStringLiteral("schedule.log")));
    // Running the same feed again must find every item already stored.
    ASSERT_TRUE(scheduler->RunScheduledCheck({feed}));
    EXPECT_EQ(feedBlock(QStringLiteral("Feed")),
              block(QStringLiteral("Feed"), {"    Parsing Feed content ...", "    No New Items found!", "    Done!"}));
  }
}

// What a feed's block says for each kind of answer.
TEST_F(SchedulerRun, EachAnswerHasItsLogLines) {
  struct Case {
    const char* name;
    // 0 is read as RSS, 1 as Atom and 2 as a podcast, which is parsed as RSS.
    qint16 type;
    TestHttpServer::Response response;
    QStringList lines;  // after "Request Sent ..."
  };
  const QString parsing = QStringLiteral("    Parsing Feed content ...");
  const QString done = QStringLiteral("    Done!");
  // Malformed XML and an empty body still log the parsing and done lines around the error. An
  // error status stops before parsing, so its block has no parsing or done line. A channel with no
  // items logs no count line at all.
  const std::vector<Case> cases = {
      {"rss not well-formed",
       0,
       {.body = "<rss><channel>"},
       {parsing, "-->Error: Server returned Feed data in invalid XML format!", done}},
      {"atom not well-formed",
       1,
       {.body = "<feed>"},
       {parsing, "--> Error: Server returned Feed data in invalid XML format!", done}},
      {"empty body", 0, {.body = ""}, {parsing, "--> Error: Server returned empty data stream!", done}},
      // An error page is no feed, and the log says what the server answered.
      {"error page for an rss feed",
       0,
       {.status = 404, .body = "<html><body>gone</body></html>"},
       {"--> Error: Application failed to fetch Feed Data! Server answered 404 Not Found"}},
      {"rss served to an atom feed",
       1,
       {.body = rssFeed(kThreeNewestFirst)},
       {parsing,
        "--> Error: Server returned invalid Feed XML! Either Feed Type is not ATOM or Feed XML is not well-formed.",
        done}},
      {"channel without items", 0, {.body = rssFeed({})}, {parsing, done}},
      {"atom entries",
       1,
       {.body = atomFeed({{"b", "2026-12-04T10:00:00Z"}, {"a", "2026-12-03T10:00:00Z"}})},
       {parsing, "    2 New Items found!", done}},
      {"podcast type reads as rss", 2, {.body = rssFeed(kThreeNewestFirst)}, {parsing, "    3 New Items found!", done}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses the same path, so routing it again replaces the previous case's answer.
    server.route(QStringLiteral("/feed.xml"), c.response);
    const ScheduleEntry feed = entry(QStringLiteral("Feed"), server.url(QStringLiteral("/feed.xml")), c.type);
    // The log is removed so each case's block is read on its own.
    QFile::remove(home.file(QStringLiteral("schedule.log")));
    ASSERT_TRUE(scheduler->RunScheduledCheck({feed}));
    EXPECT_EQ(feedBlock(QStringLiteral("Feed")), block(QStringLiteral("Feed"), c.lines));
  }
}

// New items that could not be stored are not announced as found: a store
// that cannot be saved (its folder is a file here, which holds even for
// root) and a store another writer holds each log their own error.
TEST_F(SchedulerRun, ItemsThatWereNotStoredAreNotCountedAsNew) {
  // Two stages share one feed: first its store is locked by another writer, then its folder is
  // replaced by a file so saving must fail.
  server.route(QStringLiteral("/feed.xml"), {.body = rssFeed(kThreeNewestFirst)});
  const ScheduleEntry feed = entry(QStringLiteral("Feed"), server.url(QStringLiteral("/feed.xml")));
  const QString parsing = QStringLiteral("    Parsing Feed content ...");
  const QString done = QStringLiteral("    Done!");

  // The lock file sits beside the store with a .lock suffix, which is the lock the scheduler is
  // expected to respect.
  QLockFile held(home.paths().itemStore(feed.feedId) + QStringLiteral(".lock"));
  // The Data folder must exist before the lock file can be created in it.
  ASSERT_TRUE(QDir().mkpath(home.paths().dataFolder()));
  ASSERT_TRUE(held.tryLock(0));
  // A zero wait makes the scheduler give up on the held lock at once instead of blocking the test.
  scheduler->setLockWaitMs(0);
  ASSERT_TRUE(scheduler->RunScheduledCheck({feed}));
  EXPECT_EQ(feedBlock(QStringLiteral("Feed")),
            block(QStringLiteral("Feed"), {parsing, CheckReport::kLogStoreLocked, done}));
  // Releasing the lock lets the second stage reach the save step.
  held.unlock();

  QFile::remove(home.file(QStringLiteral("schedule.log")));
  // Removing the folder also drops any store left from the locked stage, so all three items are
  // new again.
  ASSERT_TRUE(QDir(home.paths().dataFolder()).removeRecursively());
  // A plain file named Data stands where the folder should be, so the folder cannot be made and
  // saving fails.
  home.write(QStringLiteral("Data"), "not a folder");
  ASSERT_TRUE(scheduler->RunScheduledCheck({feed}));
  const QStringList lines = feedBlock(QStringLiteral("Feed"));
  // Eight lines: the heading, two request lines, the parsing line, the error line at index 4, the
  // done line and two blank lines.
  ASSERT_EQ(lines.size(), 8) << lines.join('|').toStdString();
  EXPECT_TRUE(lines[4].startsWith(CheckReport::kLogSaveFailed)) << lines[4].toStdString();
  // No count line appears, so items that were not saved are not reported as new.
  EXPECT_FALSE(logText().contains(CheckReport::kLogNewItemsSuffix));
  // Nothing goes into the summary and no notification appears.
  EXPECT_TRUE(state.summary.isEmpty());
  EXPECT_TRUE(notifier.shown.empty());
}

// A refused connection and a failed connectivity test each log one error line for their feed, and
// the run carries on.
TEST_F(SchedulerRun, RefusedConnectionAndNoInternetAreLoggedAndTheRunGoesOn) {
  server.route(QStringLiteral("/ok.xml"), {.body = rssFeed(kThreeNewestFirst)});
  const ScheduleEntry refused = entry(QStringLiteral("Refused"), TestHttpServer::refusingUrl());
  const ScheduleEntry ok = entry(QStringLiteral("Fine"), server.url(QStringLiteral("/ok.xml")));
  // The refused feed comes first, so the check for the second feed shows the run kept going after
  // the error.
  ASSERT_TRUE(scheduler->RunScheduledCheck({refused, ok}));
  // A refused connection says so, not that the server sent nothing.
  EXPECT_EQ(feedBlock(QStringLiteral("Refused")),
            block(QStringLiteral("Refused"), {"--> Error: Application failed to fetch Feed Data! The connection to the "
                                              "server failed. (Connection refused)"}));
  EXPECT_EQ(feedBlock(QStringLiteral("Fine")),
            block(QStringLiteral("Fine"), {"    Parsing Feed content ...", "    3 New Items found!", "    Done!"}));

  QFile::remove(home.file(QStringLiteral("schedule.log")));
  // With the connectivity test failing, the feed is never requested: its block has only the
  // heading, the error and two blank lines, with no request lines.
  scheduler->setConnectivityTest([] { return false; });
  ASSERT_TRUE(scheduler->RunScheduledCheck({ok}));
  EXPECT_EQ(feedBlock(QStringLiteral("Fine")),
            (QStringList{"Checking Fine",
                         "--> Error: Application failed to access Internet. Either machine is not connected to "
                         "Internet or Firewall blocked application.",
                         "", ""}));
  // The single hit is the first run's request; the second run never reached the server.
  EXPECT_EQ(server.hits(QStringLiteral("/ok.xml")), 1);
}

TEST_F(SchedulerRun, NotificationFollowsTheNotifyAndSoundSettings) {
  struct Case {
    qint16 alr;
    qint16 snd;
    bool shown;
    bool sound;
  };
  server.route(QStringLiteral("/feed.xml"), {.body = rssFeed(kThreeNewestFirst)});
  for (const Case& c :
       {Case{0, 0, false, false}, Case{0, 1, false, false}, Case{1, 0, true, false}, Case{1, 1, true, true}}) {
    SCOPED_TRACE(QStringLiteral("alr=%1 snd=%2").arg(c.alr).arg(c.snd).toStdString());
    notifier.shown.clear();
    // A fresh entry each case gives a new feed id, so all three items are new again and the
    // summary has one entry.
    const ScheduleEntry feed = entry(QStringLiteral("Feed"), server.url(QStringLiteral("/feed.xml")));
    settings.notify = c.alr;
    settings.playSound = c.snd;
    settings.soundFile = home.file(QStringLiteral("notify.wav"));
    schedule({feed});
    ASSERT_TRUE(scheduler->RunScheduledCheck());
    ASSERT_EQ(notifier.shown.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(state.summary.size(), 1);  // the summary is kept either way
    if (!c.shown) continue;
    EXPECT_EQ(notifier.shown[0].playSound, c.sound);
    // The sound file path is passed only when sound is played, and is empty otherwise.
    EXPECT_EQ(notifier.shown[0].soundFilePath, c.sound ? home.file(QStringLiteral("notify.wav")) : QString());
  }
}

// Clearing Running while the first feed is under way lets that feed finish but keeps the later
// feeds from being logged or stored, and the run still ends normally.
TEST_F(SchedulerRun, ClearingRunningStopsBeforeTheNextFeedAndCancelsTheRest) {
  // A 200 ms delay keeps the first feed pending long enough for the connected handler to clear
  // Running first.
  server.route(QStringLiteral("/a.xml"), {.body = rssFeed(kThreeNewestFirst), .delayMs = 200});
  server.route(QStringLiteral("/b.xml"), {.stall = true});
  server.route(QStringLiteral("/c.xml"), {.body = rssFeed(kThreeNewestFirst), .delayMs = 5000});
  const ScheduleEntry a = entry(QStringLiteral("A"), server.url(QStringLiteral("/a.xml")));
  const ScheduleEntry b = entry(QStringLiteral("B"), server.url(QStringLiteral("/b.xml")));
  const ScheduleEntry c = entry(QStringLiteral("C"), server.url(QStringLiteral("/c.xml")));
  schedule({a, b, c});
  // The main window's unload while the first feed is awaited.
  QObject::connect(scheduler.get(), &mScheduler::feedStarted, [this](int index, int, const QString&) {
    // Only index 0 clears the flag; later feedStarted emissions leave it alone.
    if (index == 0) state.Running = false;
  });
  ASSERT_TRUE(scheduler->RunScheduledCheck());

  const QStringList lines = logLines();
  EXPECT_EQ(feedBlock(QStringLiteral("A")),
            block(QStringLiteral("A"), {"    Parsing Feed content ...", "    3 New Items found!", "    Done!"}));
  EXPECT_FALSE(lines.contains(QStringLiteral("Checking B")));
  EXPECT_FALSE(lines.contains(QStringLiteral("Checking C")));
  // The finish line is still written, second to last, just before the trailing blank line.
  EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("Scheduled Check Finished (<date>)"));
  // The delayed third feed is never stored, even though its answer would have been valid.
  EXPECT_FALSE(QFile::exists(store(c).path()));
  ASSERT_EQ(notifier.shown.size(), 1u);
  // Only the first feed's items are announced.
  EXPECT_EQ(notifier.shown[0].lines, QStringList{QStringLiteral("A -- 3 New Items")});
  EXPECT_FALSE(state.inProgress);
}

TEST_F(SchedulerRun, DownloadsAheadWhileLoggingInListOrder) {
  // The first feed is answered only once the last has been asked for: the
  // others are asked for meanwhile, before their turn in the log has come.
  QHash<QString, QString> logAtRequest;
  // Each route records the log as it stands when its request arrives. The request for d releases
  // the held slow answer, so the first feed cannot finish until all four have been asked for.
  auto recording = [&](const QString& name, TestHttpServer::Response response) {
    response.handler = [&, name, response](const TestHttpServer::Request&) {
      logAtRequest.insert(name, logText());
      if (name == QLatin1String("d")) server.release(QStringLiteral("/slow"));
      TestHttpServer::Response out = response;
      // The returned copy has no handler, so the server sends it as a plain answer.
      out.handler = nullptr;
      return out;
    };
    server.route(QStringLiteral("/") + name, response);
  };
  recording(QStringLiteral("slow"), {.body = rssFeed(kThreeNewestFirst), .held = true});
  recording(QStringLiteral("b"), {.body = rssFeed(kThreeNewestFirst)});
  // A malformed body for c checks that a failing feed still keeps its place in the log order.
  recording(QStringLiteral("c"), {.body = "<rss>"});
  recording(QStringLiteral("d"), {.body = rssFeed(kThreeNewestFirst)});
  QList<ScheduleEntry> feeds;
  for (const char* name : {"slow", "b", "c", "d"}) {
    feeds << entry(QString::fromLatin1(name), server.url(QStringLiteral("/") + QString::fromLatin1(name)));
  }
  // Four downloads may run at once, enough for every feed to be requested while the first is still
  // held.
  scheduler->setConcurrency(4);
  ASSERT_TRUE(scheduler->RunScheduledCheck(feeds));

  for (const char* name : {"b", "c", "d"}) {
    SCOPED_TRACE(name);
    // At each later request the first feed's heading is already logged, but the second feed's
    // heading is not yet.
    EXPECT_TRUE(logAtRequest.value(QString::fromLatin1(name)).contains(QStringLiteral("Checking slow")));
    EXPECT_FALSE(logAtRequest.value(QString::fromLatin1(name)).contains(QStringLiteral("Checking b")));
  }
  const QStringList found = {"    Parsing Feed content ...", "    3 New Items found!", "    Done!"};
  QStringList expected = {QString(70, QLatin1Char('=')), "Scheduled Check Started (<date>)", "", ""};
  expected += block("slow", found);
  expected += block("b", found);
  expected += block(
      "c", {"    Parsing Feed content ...", "-->Error: Server returned Feed data in invalid XML format!", "    Done!"});
  expected += block("d", found);
  expected += QStringList{"Scheduled Check Finished (<date>)", ""};
  // Despite the out-of-order downloads, blocks appear strictly in list order.
  EXPECT_EQ(logLines(), expected);
  ASSERT_EQ(notifier.shown.size(), 1u);
  // The notification lists the feeds with new items in list order and leaves out the malformed c.
  EXPECT_EQ(notifier.shown[0].lines, (QStringList{"slow -- 3 New Items", "b -- 3 New Items", "d -- 3 New Items"}));
}

TEST_F(SchedulerRun, NoMoreDownloadsInFlightThanTheConcurrency) {
  // Two downloads at once: every answer is held at the server until the test
  // lets it go, and each request notes how many had been let go when it
  // arrived. The third can only leave once one of the first two was answered,
  // the fourth once two were.
  QHash<QString, int> releasedAtRequest;
  // released counts answers the test has let go; arrived counts requests that reached the server.
  int released = 0;
  int arrived = 0;
  QList<ScheduleEntry> feeds;
  for (int i = 0; i < 4; ++i) {
    const QString name = QStringLiteral("f%1").arg(i + 1);
    // Each handler notes how many answers had been released when its request came, then holds its
    // own answer until release() is called.
    server.route(QStringLiteral("/") + name, {.handler = [&, name](const TestHttpServer::Request&) {
                   releasedAtRequest.insert(name, released);
                   ++arrived;
                   return TestHttpServer::Response{.body = rssFeed(kThreeNewestFirst), .held = true};
                 }});
    feeds << entry(name, server.url(QStringLiteral("/") + name));
  }
  // At most two downloads may be in flight at once.
  scheduler->setConcurrency(2);
  QSignalSpy finished(scheduler.get(), &mScheduler::finished);
  // start runs the check asynchronously, so the test can release answers one at a time while the
  // run goes on.
  ASSERT_TRUE(scheduler->start(feeds));
  const auto release = [&](const QString& name) {
    ++released;
    server.release(QStringLiteral("/") + name);
  };
  // qWaitFor keeps the event loop running until the count is reached, or returns false if it times
  // out.
  const auto arrivedAt = [&](int count) { return QTest::qWaitFor([&] { return arrived == count; }); };
  // Only two requests can arrive before any answer is released.
  ASSERT_TRUE(arrivedAt(2));
  release(QStringLiteral("f1"));
  ASSERT_TRUE(arrivedAt(3));
  release(QStringLiteral("f2"));
  ASSERT_TRUE(arrivedAt(4));
  release(QStringLiteral("f3"));
  release(QStringLiteral("f4"));
  // finished may already have fired before the spy waits, so an emission already recorded counts
  // as done.
  ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));
  EXPECT_EQ(releasedAtRequest.value(QStringLiteral("f1")), 0);
  EXPECT_EQ(releasedAtRequest.value(QStringLiteral("f2")), 0);
  // The third request arrived after exactly one answer had been let go, and the fourth after two.
  EXPECT_EQ(releasedAtRequest.value(QStringLiteral("f3")), 1);
  EXPECT_EQ(releasedAtRequest.value(QStringLiteral("f4")), 2);
  EXPECT_EQ(logText().count(QStringLiteral("3 New Items found!")), 4);
}

TEST_F(SchedulerRun, UnchangedFeedAnswers304AndIsNotParsed) {
  const QByteArray etag = "\"v1\"";
  const QByteArray modified = "Fri, 04 Dec 2026 09:20:00 GMT";
  // The route answers 304 with no content type whenever the request carries the stored ETag, and
  // otherwise sends the full feed with ETag and Last-Modified.
  server.route(QStringLiteral("/feed.xml"), {.handler = [&](const TestHttpServer::Request& request) {
                 TestHttpServer::Response out;
                 if (request.header("If-None-Match") == etag) {
                   out.status = 304;
                   out.contentType.clear();
                   return out;
                 }
                 out.body = rssFeed(kThreeNewestFirst);
                 out.headers = {{"ETag", etag}, {"Last-Modified", modified}};
                 return out;
               }});
  const ScheduleEntry feed = entry(QStringLiteral("Feed"), server.url(QStringLiteral("/feed.xml")));
  ASSERT_TRUE(scheduler->RunScheduledCheck({feed}));
  ASSERT_EQ(server.requests().size(), 1u);
  // The first request has no stored validators, so it is unconditional.
  EXPECT_TRUE(server.requests()[0].header("If-None-Match").isEmpty());
  // Both response validators are saved in the feed's store.
  EXPECT_EQ(store(feed).ReadCacheValidators(), (CacheValidators{etag, modified}));

  // The validators follow the elements readers know.
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(store(feed).path().toLocal8Bit().constData()));
  QStringList children;
  for (pugi::xml_node node : document.child("data").children()) children << QString::fromUtf8(node.name());
  EXPECT_EQ(children.first(), QStringLiteral("items"));
  EXPECT_EQ(children.indexOf(QStringLiteral("latest")), 1);
  // items comes first and latest second, so the validators add exactly one element after them.
  EXPECT_EQ(children.size(), 3);

  const QByteArray before = home.read(QStringLiteral("Data/") + feed.feedId + QStringLiteral(".fdb"));
  QFile::remove(home.file(QStringLiteral("schedule.log")));
  notifier.shown.clear();
  // The second run sends both saved validators and gets a 304 back.
  ASSERT_TRUE(scheduler->RunScheduledCheck({feed}));
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].header("If-None-Match"), etag);
  EXPECT_EQ(server.requests()[1].header("If-Modified-Since"), modified);
  // A 304 skips parsing: the block has no parsing line, only the no-new-items and done lines.
  EXPECT_EQ(feedBlock(QStringLiteral("Feed")), block(QStringLiteral("Feed"), {"    No New Items found!", "    Done!"}));
  // The store file is byte for byte unchanged after a 304.
  EXPECT_EQ(home.read(QStringLiteral("Data/") + feed.feedId + QStringLiteral(".fdb")), before);
  EXPECT_TRUE(notifier.shown.empty());

  // A store that lost its latest id asks for the whole feed again.
  ItemStore(store(feed).path()).UpdateLatestMarker(QString());
  ASSERT_TRUE(scheduler->RunScheduledCheck({feed}));
  ASSERT_EQ(server.requests().size(), 3u);
  // The third request carries no If-None-Match and so fetches the whole feed.
  EXPECT_TRUE(server.requests()[2].header("If-None-Match").isEmpty());
}

TEST_F(SchedulerRun, SecondRunIsRefusedWhileOneIsInProgress) {
  // A 200 ms delay keeps the first run in progress while the refusals are tried.
  server.route(QStringLiteral("/feed.xml"), {.body = rssFeed(kThreeNewestFirst), .delayMs = 200});
  const ScheduleEntry feed = entry(QStringLiteral("Feed"), server.url(QStringLiteral("/feed.xml")));
  ASSERT_TRUE(scheduler->start({feed}));
  // A second scheduler sharing the same state is refused as well, so the guard lives in the shared
  // state and not in one scheduler.
  mScheduler other(home.paths(), settings, state);
  EXPECT_FALSE(other.start({feed}));
  // The blocking call is refused too and returns false without starting.
  EXPECT_FALSE(scheduler->RunScheduledCheck({feed}));
  QEventLoop loop;
  QObject::connect(scheduler.get(), &mScheduler::finished, &loop, &QEventLoop::quit);
  // The event loop runs until the first run emits finished.
  loop.exec();
  // Only one run wrote a start line, and the feed was fetched only once.
  EXPECT_EQ(logText().count(QStringLiteral("Scheduled Check Started")), 1);
  EXPECT_EQ(server.hits(QStringLiteral("/feed.xml")), 1);
}

}  // namespace
}  // namespace tidewell::test
