/*
 * Exercises the command-line tool's feed commands end to end, each run as a separate process
 * through runCli with a temporary home and, where needed, a local HTTP server. The parse tests
 * compare the one-JSON-object-per-line output with the fixtures' expected files, check the
 * escaping of special characters at every offset, and run a corpus of real feeds. The other tests
 * subscribe feeds with add-feed, list and download from a feed's store, and drive the retention
 * and pictures commands, checking stdout, stderr and exit codes: 0 success, 1 a refused or failed
 * operation, 2 a usage error.
 */
#include "core/clsMD5.h"
#include "feeds/ItemStore.h"
#include "support/CliRunner.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::CliRun;
using test::runCli;
using test::TempHome;
using test::TestHttpServer;

// A missing or unreadable fixture yields empty bytes, which then shows up as a mismatch in the
// comparing test.
QByteArray fixture(const QString& name) {
  QFile file(TempHome::testDataDir() + QStringLiteral("/feeds/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The items of a feed's expected file, against which the tool's JSON lines are
// compared (the parse itself is checked in-process by the golden-file test).
QJsonArray expectedItems(const QString& name) {
  // Takes the items array of name.expected.json; a missing file gives an empty array, since the
  // empty document, object and value each fall back to empty.
  QJsonArray items = QJsonDocument::fromJson(fixture(name + QStringLiteral(".expected.json")))
                         .object()
                         .value(QStringLiteral("items"))
                         .toArray();
  // The tool prints the parsed fields; how a title shows is the golden file's own check.
  for (qsizetype i = 0; i < items.size(); ++i) {
    // A QJsonArray holds values, so each item is copied, edited and written back.
    QJsonObject item = items[i].toObject();
    item.remove(QStringLiteral("shownTitle"));
    items[i] = item;
  }
  return items;
}

// A home without the shipped feeds, subscribed to the RSS 1.0 fixture served
// at /rdf.xml under News by add-feed; the new feed's id.
QString subscribeRss10(const TempHome& home, TestHttpServer& server) {
  // An empty categories database replaces the shipped feeds, so the subscribed feed is the only
  // one and show commands print a single feed line.
  home.write(QStringLiteral("feeds.fdb"), "<categories/>");
  server.route(QStringLiteral("/rdf.xml"), {.body = fixture(QStringLiteral("rss10-dc-date.xml"))});
  const CliRun run =
      runCli({QStringLiteral("--home"), home.path(), QStringLiteral("add-feed"),
              server.url(QStringLiteral("/rdf.xml")).toString(), QStringLiteral("--category"), QStringLiteral("News")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // add-feed prints the new id on stdout, and trimmed() drops its newline; on failure the output
  // is empty, which callers check for.
  return QString::fromUtf8(run.out).trimmed();
}

// Each non-empty line is parsed as one JSON object; a line that is not JSON becomes an empty
// object, so the mismatch shows in the comparison.
QJsonArray jsonLines(const QByteArray& out) {
  QJsonArray lines;
  for (const QByteArray& line : out.split('\n')) {
    if (!line.isEmpty()) lines.append(QJsonDocument::fromJson(line).object());
  }
  return lines;
}

TEST(FeedCli, ParsePrintsOneJsonObjectPerItem) {
  // Each new source of a body, a date or a base has its case: content:encoded
  // and dc:date (rss-content-encoded, relative links against the channel's
  // link), summary only and XHTML with xml:base (atom-summary-xhtml), RSS 1.0
  // (rss10-dc-date), ATOM 0.3's issued/modified (atom03-dates).
  for (const char* name : {"rss-podcast", "atom-blog", "rss-windows-1252", "rss-content-encoded", "atom-summary-xhtml",
                           "rss10-dc-date", "atom03-dates"}) {
    SCOPED_TRACE(name);
    const QString xml =
        TempHome::testDataDir() + QStringLiteral("/feeds/") + QString::fromLatin1(name) + QStringLiteral(".xml");
    const CliRun run = runCli({QStringLiteral("parse"), xml});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Raw bytes are checked because comparing QJsonObjects ignores key order; the first object
    // must open with title.
    EXPECT_TRUE(run.out.startsWith("{\"title\":")) << "keys in their documented order";
    EXPECT_EQ(jsonLines(run.out), expectedItems(QString::fromLatin1(name)));
  }
  // The download address given: it beats the channel's link; xml:base beats it.
  CliRun based = runCli({QStringLiteral("parse"), QStringLiteral("--base"),
                         QStringLiteral("https://mirror.example/feeds/slack.xml"),
                         TempHome::testDataDir() + QStringLiteral("/feeds/rss-content-encoded.xml")});
  ASSERT_EQ(based.exitCode, 0) << based.err.toStdString();
  // value(2) takes the third line, the third item, and gives an empty line when there are fewer.
  QJsonObject relative = QJsonDocument::fromJson(based.out.split('\n').value(2)).object();
  // With --base the relative link resolves against the directory of the given address instead of
  // the channel's link.
  EXPECT_EQ(relative.value(QStringLiteral("link")).toString(),
            QStringLiteral("https://mirror.example/feeds/posts/relative.html"));
  // The item id is the MD5 of the resolved link, so the base changes the id as well.
  EXPECT_EQ(relative.value(QStringLiteral("id")).toString(),
            clsMD5().GetMD5(QStringLiteral("https://mirror.example/feeds/posts/relative.html")));
  // Picture addresses inside the content are resolved against the same base.
  EXPECT_TRUE(relative.value(QStringLiteral("content"))
                  .toString()
                  .startsWith(QStringLiteral("<p><img src=\"https://mirror.example/img/chart.png\"")));
  based = runCli({QStringLiteral("parse"), QStringLiteral("--base"), QStringLiteral("https://mirror.example/x.atom"),
                  TempHome::testDataDir() + QStringLiteral("/feeds/atom-summary-xhtml.xml")});
  // xml:base in the document wins, so with --base the output still equals the expected file.
  EXPECT_EQ(jsonLines(based.out), expectedItems(QStringLiteral("atom-summary-xhtml")));
  // A base that is not an absolute address is a usage error.
  EXPECT_EQ(
      runCli({QStringLiteral("parse"), QStringLiteral("--base"), QStringLiteral("relative/only"), QStringLiteral("-")})
          .exitCode,
      2);

  // Standard input, and a type forced against the document.
  CliRun run = runCli({QStringLiteral("parse"), QStringLiteral("--type"), QStringLiteral("atom"), QStringLiteral("-")},
                      fixture(QStringLiteral("atom-blog.xml")));
  // Forcing atom on an Atom document gives the same items as detection.
  EXPECT_EQ(jsonLines(run.out), expectedItems(QStringLiteral("atom-blog")));
  // Forcing RSS on an Atom document fails with exit 1, the RSS-specific message and nothing on
  // stdout.
  run = runCli({QStringLiteral("parse"), QStringLiteral("--type"), QStringLiteral("rss"), QStringLiteral("-")},
               fixture(QStringLiteral("atom-blog.xml")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "Error: Server returned invalid Feed XML! Either Feed Type is not RSS or Feed XML is not "
            "well-formed.\n");
  EXPECT_TRUE(run.out.isEmpty());
  // Truncated XML reports two lines: the general message, then the parser's reason with the byte
  // offset where it stopped.
  run = runCli({QStringLiteral("parse"), QStringLiteral("-")}, "<rss><channel>");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "Error: Server returned Feed data in invalid XML format!\n"
            "tidewell-cli: parse: Start-end tags mismatch at byte 13\n");
  // Empty input has its own message.
  run = runCli({QStringLiteral("parse"), QStringLiteral("-")}, "");
  EXPECT_EQ(run.err, "Error: Server returned empty data stream!\n");
  // An unknown --type value and a missing input argument are usage errors.
  run = runCli({QStringLiteral("parse"), QStringLiteral("--type"), QStringLiteral("json"), QStringLiteral("x")});
  EXPECT_EQ(run.exitCode, 2);
  run = runCli({QStringLiteral("parse")});
  EXPECT_EQ(run.exitCode, 2);
}

// The JSON and terminal escapes judge several characters at once; each kind of
// character that is escaped or converted, at every place within such a group,
// must come back from the JSON as the feed wrote it, with nothing a terminal
// acts on left raw.
TEST(FeedCli, ParseWritesEveryCharacterWhereverItStands) {
  // Each entry is one character the escapers treat specially, from one byte to a four-byte UTF-8
  // sequence.
  const QByteArray specials[] = {
      "\"", "\\", "\x01", "\t", "\x7f", "\xc3\xa9", "\xc2\x85", "\xe2\x80\xae", "\xf0\x9f\x8c\x8a"};
  QByteArray xml = "<rss><channel><title>t</title>";
  QStringList titles;
  for (const QByteArray& special : specials) {
    // The special follows 0 to 11 leading letters, so it falls at every offset after T within a
    // run of 12, giving 9 × 12 = 108 items; for at = 3 the title is T, abc, the special, then
    // mnopqrstuvwx.
    for (int at = 0; at < 12; ++at) {
      const QByteArray title = "T" + QByteArray("abcdefghijkl").left(at) + special + "mnopqrstuvwx";
      xml += "<item><title>" + title + "</title></item>";
      titles << QString::fromUtf8(title);
    }
  }
  xml += "</channel></rss>";
  const CliRun run = runCli({QStringLiteral("parse"), QStringLiteral("-")}, xml);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonArray items = jsonLines(run.out);
  // One line per item in feed order, so line i pairs with titles[i].
  ASSERT_EQ(items.size(), titles.size());
  for (qsizetype i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(items[i].toObject().value(QStringLiteral("title")).toString(), titles[i]) << i;
  }
  // Scans the raw output as UTF-16 units: no control below 0x20 except newline, nothing from 0x7f
  // to 0x9f and no U+202E may appear unescaped.
  for (const QChar c : QString::fromUtf8(run.out)) {
    const char16_t u = c.unicode();
    const bool control = (u < 0x20 && u != u'\n') || (u >= 0x7f && u <= 0x9f) || u == 0x202e;
    ASSERT_FALSE(control) << "raw U+" << std::hex << int(u);
  }
}

TEST(FeedCli, AddFeedValidatesAndItemsLists) {
  TempHome home;
  TestHttpServer server;
  server.route(QStringLiteral("/pod.xml"), {.body = fixture(QStringLiteral("rss-podcast.xml"))});
  server.route(QStringLiteral("/page"), {.body = "<html><body>hello</body></html>"});
  const QStringList base = {QStringLiteral("--home"), home.path()};

  CliRun run = runCli(base + QStringList{QStringLiteral("add-feed"), server.url(QStringLiteral("/pod.xml")).toString(),
                                         QStringLiteral("--category"), QStringLiteral("Podcasts")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString id = QString::fromUtf8(run.out).trimmed();
  // 36 characters is the length of a hyphenated UUID.
  EXPECT_EQ(id.size(), 36);
  const QByteArray db = home.read(QStringLiteral("feeds.fdb"));
  EXPECT_TRUE(db.contains("<category name=\"Podcasts\">")) << db.toStdString();
  // The feed is stored under its channel's title with the id printed above.
  EXPECT_TRUE(db.contains("name=\"Harbour Hours\" type=\"2\" id=\"" + id.toUtf8() + "\"")) << db.toStdString();

  run = runCli(base + QStringList{QStringLiteral("add-feed"), server.url(QStringLiteral("/pod.xml")).toString(),
                                  QStringLiteral("--category"), QStringLiteral("Podcasts"), QStringLiteral("--name"),
                                  QStringLiteral("Mine")});
  // The same URL twice is refused, saying where the feed is already.
  EXPECT_EQ(run.exitCode, 1);
  // A duplicate URL fails even with a different --name; the message names the existing feed and
  // category, and the new name never reaches the database.
  EXPECT_TRUE(run.err.contains("already subscribed as \"Harbour Hours\" in the category \"Podcasts\""))
      << run.err.toStdString();
  EXPECT_FALSE(home.read(QStringLiteral("feeds.fdb")).contains("name=\"Mine\""));

  run = runCli(base + QStringList{QStringLiteral("add-feed"), server.url(QStringLiteral("/page")).toString(),
                                  QStringLiteral("--category"), QStringLiteral("Other")});
  EXPECT_EQ(run.exitCode, 1);
  // A plain HTML page is refused, and its category is not created.
  EXPECT_TRUE(run.err.startsWith("Feed Type Not Supported!: ")) << run.err.toStdString();
  EXPECT_FALSE(home.read(QStringLiteral("feeds.fdb")).contains("Other"));
  run = runCli(base + QStringList{QStringLiteral("add-feed"), QStringLiteral("http://x")});
  // add-feed without --category is a usage error.
  EXPECT_EQ(run.exitCode, 2);

  // items: the store's items in file order.
  const ItemStore store(home.paths().itemStore(id));
  FeedItem first;
  first.title = QStringLiteral("First \"one\"");
  first.link = QStringLiteral("http://harbour.example/1");
  first.id = clsMD5().GetMD5(first.link);
  first.day = QStringLiteral("07");
  first.month = QStringLiteral("Sep");
  first.year = QStringLiteral("2002");
  first.time = QStringLiteral("00:00:01");
  first.media = QStringLiteral("http://harbour.example/1.mp3");
  store.AddItemToStore(first);
  FeedItem second;
  second.title = QStringLiteral("Second");
  // An item with only a title, to see how empty fields print.
  store.AddItemToStore(second);
  run = runCli(base + QStringList{QStringLiteral("items"), id});
  EXPECT_EQ(run.exitCode, 0);
  const QList<QByteArray> lines = run.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  // The exact line fixes key order and format: status as a string, the title's quotes escaped, the
  // date built from year, month, day and time, starred as a boolean.
  EXPECT_EQ(lines[0],
            "{\"id\":\"" + first.id.toUtf8() +
                "\",\"status\":\"0\",\"title\":\"First \\\"one\\\"\",\"link\":\"http://harbour.example/1\","
                "\"date\":\"2002-Sep-07T00:00:01\",\"media\":\"http://harbour.example/1.mp3\",\"starred\":false}");
  // With no date parts the date is only its separators, --T.
  EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value(QStringLiteral("date")).toString(), QStringLiteral("--T"));

  // The enclosure of a stored item, saved through the command.
  const QByteArray audio = QByteArray("ID3").repeated(500);
  server.route(QStringLiteral("/1.mp3"), {.body = audio, .contentType = "audio/mpeg"});
  FeedItem episode;
  episode.title = QStringLiteral("Episode");
  episode.link = QStringLiteral("http://harbour.example/ep");
  episode.id = clsMD5().GetMD5(episode.link);
  episode.media = server.url(QStringLiteral("/1.mp3")).toString();
  store.AddItemToStore(episode);
  const QString saved = home.file(QStringLiteral("ep.mp3"));
  // download-enclosure takes the feed id, the item id and a target path, and saves the item's
  // media address there.
  run = runCli(base + QStringList{QStringLiteral("download-enclosure"), id, episode.id, saved});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(home.read(QStringLiteral("ep.mp3")), audio);
  // bytes is reported as a string holding the size, 1500 for 500 copies of three bytes.
  EXPECT_EQ(QJsonDocument::fromJson(run.out).object().value(QStringLiteral("bytes")).toString(),
            QString::number(audio.size()));
  // The second item has no media address, so the download fails with exit 1.
  run = runCli(base + QStringList{QStringLiteral("download-enclosure"), id, second.id, saved});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(runCli(base + QStringList{QStringLiteral("download-enclosure"), id}).exitCode, 2);

  // Replacing the store with a document lacking the expected records makes items fail with the
  // store's own message.
  home.write(QStringLiteral("Data/") + id + QStringLiteral(".fdb"), "<data/>");
  run = runCli(base + QStringList{QStringLiteral("items"), id});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Invalid File format!: Application failed to access Records in Feed Data file!\n");
}

// An RSS 1.0 feed: subscribed as RSS and checked like any other, its relative
// links resolved against the address it was downloaded from. Then its
// retention: chosen, shown and applied.
TEST(FeedCli, Rss10FeedIsCheckedAndPrunedByItsRetention) {
  TempHome home;
  TestHttpServer server;
  const QString id = subscribeRss10(home, server);
  ASSERT_FALSE(id.isEmpty());
  const QStringList base = {QStringLiteral("--home"), home.path()};
  // The feed is named from the fixture's channel title and recorded with type 0.
  EXPECT_TRUE(home.read(QStringLiteral("feeds.fdb")).contains("name=\"Estuary Wire\" type=\"0\""));
  // check downloads the feed from the server and merges its items into the store.
  CliRun run = runCli(base + QStringList{QStringLiteral("check"), id});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  run = runCli(base + QStringList{QStringLiteral("items"), id});
  QList<QByteArray> lines = run.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
  EXPECT_TRUE(lines[0].contains("\"title\":\"First story\""));
  EXPECT_TRUE(lines[0].contains("\"date\":\"2026-Dec-07T23:00:00\""));
  // The second item's relative link was resolved against the address the feed was downloaded from.
  EXPECT_TRUE(lines[1].contains("\"link\":\"http://estuary.example/news/2\""));

  // Unread items stay unless asked; the feed's own choice beats the default.
  EXPECT_EQ(runCli(base + QStringList{QStringLiteral("retention"), QStringLiteral("set"), QStringLiteral("--all"),
                                      QStringLiteral("--keep"), QStringLiteral("1")})
                .exitCode,
            0);
  // A default keep of 1 removes nothing yet, since both items are unread and unread items are
  // spared unless asked.
  run = runCli(base + QStringList{QStringLiteral("prune")});
  EXPECT_EQ(run.out, "{\"id\":\"" + id.toUtf8() + "\",\"removed\":0}\n");
  // The feed's own rule keeps 1 including unread items and overrides the default.
  EXPECT_EQ(runCli(base + QStringList{QStringLiteral("retention"), QStringLiteral("set"), id, QStringLiteral("--keep"),
                                      QStringLiteral("1"), QStringLiteral("--include-unread")})
                .exitCode,
            0);
  // show prints the default first, then one line per feed; own true marks a feed with its own
  // rule.
  run = runCli(base + QStringList{QStringLiteral("retention"), QStringLiteral("show")});
  lines = run.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object(),
            (QJsonObject{{"scope", "default"}, {"keep", 1}, {"days", 0}, {"include_unread", false}}));
  EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object(), (QJsonObject{{"scope", "feed"},
                                                                     {"id", id},
                                                                     {"name", "Estuary Wire"},
                                                                     {"own", true},
                                                                     {"keep", 1},
                                                                     {"days", 0},
                                                                     {"include_unread", true}}));
  // Pruning that feed now removes one of its two items, leaving Second story.
  run = runCli(base + QStringList{QStringLiteral("prune"), id});
  EXPECT_EQ(run.out, "{\"id\":\"" + id.toUtf8() + "\",\"removed\":1}\n");
  run = runCli(base + QStringList{QStringLiteral("items"), id});
  EXPECT_EQ(run.out.count('\n'), 1);
  EXPECT_TRUE(run.out.contains("Second story"));
  // The next check does not bring the removed item back.
  run = runCli(base + QStringList{QStringLiteral("check"), id});
  EXPECT_EQ(runCli(base + QStringList{QStringLiteral("items"), id}).out.count('\n'), 1);

  // Each form is a usage error: retention without a verb, set without a target, a feed together
  // with --all, a negative keep, and an unknown prune option.
  for (const QStringList& bad :
       {QStringList{QStringLiteral("retention")}, QStringList{QStringLiteral("retention"), QStringLiteral("set")},
        QStringList{QStringLiteral("retention"), QStringLiteral("set"), id, QStringLiteral("--all")},
        QStringList{QStringLiteral("retention"), QStringLiteral("set"), id, QStringLiteral("--keep"),
                    QStringLiteral("-3")},
        QStringList{QStringLiteral("prune"), QStringLiteral("--now")}}) {
    EXPECT_EQ(runCli(base + bad).exitCode, 2) << bad.join(' ').toStdString();
  }
  // An unknown id is not a usage error but exit 1 with a message naming it.
  run = runCli(base + QStringList{QStringLiteral("retention"), QStringLiteral("set"), QStringLiteral("NO-SUCH-FEED")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tidewell-cli: retention: no feed has the id NO-SUCH-FEED\n");
}

// A feed's own remote pictures choice: set, shown beside the setting, and
// handed back to the setting.
TEST(FeedCli, PicturesChoicePerFeed) {
  TempHome home;
  TestHttpServer server;
  const QString id = subscribeRss10(home, server);
  ASSERT_FALSE(id.isEmpty());
  const QStringList base = {QStringLiteral("--home"), home.path()};
  // Runs pictures show, checks the default line still loads pictures, and returns the feed's line;
  // value() yields empty objects when lines are missing.
  const auto feedLine = [&] {
    const CliRun shown = runCli(base + QStringList{QStringLiteral("pictures"), QStringLiteral("show")});
    const QList<QByteArray> lines = shown.out.trimmed().split('\n');
    EXPECT_EQ(QJsonDocument::fromJson(lines.value(0)).object(), (QJsonObject{{"scope", "default"}, {"load", true}}));
    return QJsonDocument::fromJson(lines.value(1)).object();
  };
  const QJsonObject feed{{"scope", "feed"}, {"id", id}, {"name", "Estuary Wire"}};
  struct Step {
    const char* choice;
    bool load;
    bool own;
  };
  // off and on set the feed's own choice; default drops it, so the feed follows the global
  // setting, load true with own false.
  for (const Step& step : {Step{"off", false, true}, Step{"on", true, true}, Step{"default", true, false}}) {
    SCOPED_TRACE(step.choice);
    EXPECT_EQ(runCli(base + QStringList{QStringLiteral("pictures"), QStringLiteral("set"), id,
                                        QString::fromLatin1(step.choice)})
                  .exitCode,
              0);
    QJsonObject expected = feed;
    expected.insert("load", step.load);
    expected.insert("own", step.own);
    EXPECT_EQ(feedLine(), expected);
  }
  // An unrecognised choice is a usage error.
  EXPECT_EQ(runCli(base + QStringList{QStringLiteral("pictures"), QStringLiteral("set"), id, QStringLiteral("maybe")})
                .exitCode,
            2);
  const CliRun run = runCli(base + QStringList{QStringLiteral("pictures"), QStringLiteral("set"),
                                               QStringLiteral("NO-SUCH-FEED"), QStringLiteral("off")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tidewell-cli: pictures: no feed has the id NO-SUCH-FEED\n");
}

// Real-world feeds of every vintage: each gives items or one of the parser's
// errors, without a crash, a hang or a sanitizer report.
TEST(FeedCli, ParseHandlesEveryCorpusFeed) {
  const QDir corpus(TempHome::corpusDir());
  const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
  // The corpus folder is optional; with no files in it the test is skipped.
  if (files.isEmpty()) GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
  const QList<QByteArray> allowedErrors = {
      "Error: Server returned empty data stream!\n",
      "Error: Server returned Feed data in invalid XML format!\n",
      "Error: Server returned invalid Feed XML! Either Feed Type is not RSS or Feed XML is not well-formed.\n",
      "Error: Server returned invalid Feed XML! Either Feed Type is not ATOM or Feed XML is not well-formed.\n",
  };
  int withItems = 0;
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const CliRun run = runCli({QStringLiteral("parse"), corpus.filePath(name)}, {}, 30000);
    // Only 0, items printed, or 1, a parser error, is acceptable; any other code, a crash
    // included, stops the test at once.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err.toStdString();
    if (run.exitCode == 1) {
      // The parser's error, and for a document that is not XML where it stopped.
      const QByteArray error = run.err.left(run.err.indexOf('\n') + 1);
      EXPECT_TRUE(allowedErrors.contains(error)) << run.err.toStdString();
      const QByteArray rest = run.err.mid(error.size());
      // Only the invalid-XML error is followed by a second line naming the byte where parsing
      // stopped; the other errors stand alone.
      if (error == allowedErrors[1]) {
        EXPECT_TRUE(rest.startsWith("tidewell-cli: parse: ") && rest.contains(" at byte ")) << rest.toStdString();
      } else {
        EXPECT_TRUE(rest.isEmpty()) << rest.toStdString();
      }
      continue;
    }
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    for (const QByteArray& line : run.out.split('\n')) {
      if (line.isEmpty()) continue;
      QJsonParseError error;
      const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
      ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
      // Each item object has exactly 12 keys, and datekey is either empty or 14 characters.
      EXPECT_EQ(object.size(), 12);
      const QString key = object.value(QStringLiteral("datekey")).toString();
      EXPECT_TRUE(key.isEmpty() || key.size() == 14) << key.toStdString();
    }
    if (!run.out.isEmpty()) ++withItems;
  }
  // More than half the corpus must yield items, so a parser that rejects most feeds fails.
  EXPECT_GT(withItems, files.size() / 2);
}

}  // namespace
}  // namespace tidewell
