/*
 * Tests OPML handling in several ways. It covers parsing outlines into categories, refusing
 * malformed lists with a reason, exporting and re-importing through the command line, and the
 * outcome OpmlImporter gives each feed. It also covers the per-category feed limit and the rule
 * that one import writes feeds.fdb once. Helpers build feed bodies for the test server to serve, a
 * feeds.fdb with a chosen number of feeds, and OPML lists whose feeds are distinct query addresses
 * of one document. OpmlRoundTrip adds feeds through mCategories and mFeeds and reads the database
 * back through OpmlDocument::FromFeedsDb for comparison.
 */
#include "SchedulerFixture.h"
#include "support/CliRunner.h"

#include "feeddb/FeedsDocument.h"
#include "feeddb/OpmlDocument.h"
#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
#include "feeds/OpmlImporter.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

namespace tidewell::test {
namespace {

// The itunes namespace and summary make this body a podcast, so the round trip can carry
// FeedType::Podcast as well as RSS and Atom.
QByteArray podcastFeed(const QString& title) {
  return "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel><title>" +
         title.toUtf8() + "</title><itunes:summary>s</itunes:summary></channel></rss>";
}

QByteArray titledRss(const QString& title) {
  return "<rss version=\"2.0\"><channel><title>" + title.toUtf8() + "</title></channel></rss>";
}

// A feeds.fdb whose category "Full" holds this many feeds.
QByteArray feedsDbWith(int feeds) {
  QByteArray xml = "<categories><category name=\"Full\">";
  for (int i = 0; i < feeds; ++i) {
    // Each id pads i to eight digits inside a fixed pattern, and each address ends in i. No two
    // feeds are alike, so none counts as a duplicate.
    xml += "<feed name=\"F" + QByteArray::number(i) + "\" type=\"0\" id=\"" +
           QByteArray::number(i).rightJustified(8, '0') + "-0000-4000-8000-000000000000\">http://127.0.0.1:9/" +
           QByteArray::number(i) + "</feed>";
  }
  return xml + "</category></categories>";
}

// An OPML list of categories, each with its count of feeds: distinct addresses of one document.
QByteArray listOf(const QUrl& address, const std::vector<std::pair<QByteArray, int>>& categories) {
  QByteArray body;
  int n = 0;
  // n is not reset per category, so every feed gets its own ?n address and title. For example,
  // {{"News",3},{"Other",2}} gives New 0 to New 2 under News and New 3 to New 4 under Other.
  for (const auto& [name, count] : categories) {
    body += "<outline text=\"" + name + "\">";
    for (int i = 0; i < count; ++i, ++n) {
      body += "<outline text=\"New " + QByteArray::number(n) + "\" xmlUrl=\"" + address.toString().toUtf8() + "?" +
              QByteArray::number(n) + "\"/>";
    }
    body += "</outline>";
  }
  return "<opml version=\"2.0\"><body>" + body + "</body></opml>";
}

QByteArray titledAtom(const QString& title) {
  return "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>" + title.toUtf8() + "</title></feed>";
}

TEST(OpmlParse, FoldersBecomeCategoriesAndLooseFeedsAreGathered) {
  const QByteArray opml = R"(<?xml version="1.0"?>
<opml version="1.0"><head><title>My Reading</title></head><body>
  <outline xmlUrl="http://a.example/loose.xml" text="Loose"/>
  <outline title="Tech">
    <outline text="One" xmlUrl="http://a.example/1.xml"/>
    <outline text="Deeper"><outline text="Two" xmlUrl="http://a.example/2.xml"/></outline>
  </outline>
  <outline text="tech"><outline title="Three" xmlUrl="http://a.example/3.xml"/></outline>
  <outline text="Empty"/>
</body></opml>)";
  const Result<OpmlOutline> parsed = OpmlDocument::Parse(opml);
  ASSERT_TRUE(parsed.ok()) << parsed.error().description.toStdString();
  // Several rules show here. A loose feed goes under the head's title. A folder named only by
  // title still counts. "Deeper" is flattened into Tech, and "tech" joins "Tech" despite its case.
  // "Empty" is kept with no feeds.
  const std::vector<OpmlCategory> expected = {
      {"My Reading", {{"Loose", "http://a.example/loose.xml"}}},
      {"Tech",
       {{"One", "http://a.example/1.xml"}, {"Two", "http://a.example/2.xml"}, {"Three", "http://a.example/3.xml"}}},
      {"Empty", {}},
  };
  EXPECT_EQ(parsed.value().categories, expected);

  // Without a head title, loose feeds are gathered under "Imported".
  const Result<OpmlOutline> untitled = OpmlDocument::Parse(
      "<opml version=\"2.0\"><body><outline text=\"x\" xmlUrl=\"http://a.example/x\"/></body></opml>");
  ASSERT_TRUE(untitled.ok());
  ASSERT_EQ(untitled.value().categories.size(), 1u);
  EXPECT_EQ(untitled.value().categories[0].name, QStringLiteral("Imported"));
}

TEST(OpmlParse, MalformedListsAreRefusedWithTheirReason) {
  struct Case {
    QByteArray bytes;
    const char* reason;
  };
  // An empty byte array is refused as malformed XML, the same as an unclosed outline.
  for (const Case& c : {Case{"<opml><body><outline></body></opml>", "not well-formed XML"},
                        Case{"", "not well-formed XML"}, Case{"<rss><channel/></rss>", "root element is <rss>"},
                        Case{"<opml version=\"2.0\"><head/></opml>", "no <body>"}}) {
    SCOPED_TRACE(c.bytes.toStdString());
    const Result<OpmlOutline> parsed = OpmlDocument::Parse(c.bytes);
    ASSERT_FALSE(parsed.ok());
    EXPECT_TRUE(parsed.error().description.contains(QString::fromLatin1(c.reason)))
        << parsed.error().description.toStdString();
  }
}

class OpmlRoundTrip : public SchedulerFixture {
 protected:
  void addFeed(const TempHome& where, const QString& category, const QString& name, const QString& path,
               FeedType type) {
    mCategories categories(where.paths(), messages);
    if (!categories.CategoryExists(category)) {
      ASSERT_TRUE(categories.AddCategory(category));
    }
    FeedRecord record{category, server.url(path).toString(), type, util::NewFeedID(), name};
    ASSERT_TRUE(mFeeds(where.paths(), messages).AddFeed(record));
  }

  std::vector<OpmlCategory> contents(const TempHome& where) {
    // If reading fails, the recorded EXPECT makes the test fail, and an empty list is returned so
    // the caller can still compare.
    const Result<OpmlOutline> outline = OpmlDocument::FromFeedsDb(where.paths().feedsDb(), messages);
    EXPECT_TRUE(outline.ok());
    return outline.ok() ? outline.value().categories : std::vector<OpmlCategory>{};
  }

  QStringList types(const TempHome& where) {
    QStringList out;
    const QString text = QString::fromUtf8(where.read(QStringLiteral("feeds.fdb")));
    // The type attributes are collected in file order, so the two databases' feed types are
    // compared without the test knowing their numbers.
    static const QRegularExpression type(QStringLiteral("type=\"(\\d+)\""));
    for (const QRegularExpressionMatch& match : type.globalMatch(text)) out << match.captured(1);
    return out;
  }
};

TEST_F(OpmlRoundTrip, ExportThenImportIntoAnEmptyFolderGivesTheSameCategoriesAndFeeds) {
  server.route(QStringLiteral("/news.xml"), {.body = titledRss(QStringLiteral("Daily News"))});
  server.route(QStringLiteral("/blog.xml"), {.body = titledAtom(QStringLiteral("A Blog & More"))});
  server.route(QStringLiteral("/cast.xml"), {.body = podcastFeed(QStringLiteral("The Cast"))});
  addFeed(home, QStringLiteral("News"), QStringLiteral("Daily News"), QStringLiteral("/news.xml"), FeedType::RSS);
  addFeed(home, QStringLiteral("News"), QStringLiteral("A Blog & More"), QStringLiteral("/blog.xml"), FeedType::ATOM);
  addFeed(home, QStringLiteral("Podcasts"), QStringLiteral("The Cast"), QStringLiteral("/cast.xml"), FeedType::Podcast);
  // The category holds no feeds, so it checks that empty categories survive export and import.
  ASSERT_TRUE(mCategories(home.paths(), messages).AddCategory(QStringLiteral("Empty")));

  const QString list = home.file(QStringLiteral("list.opml"));
  const CliRun exported = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("export-opml"), list});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

  // The second home starts with no categories, so after import it should hold exactly what was
  // exported.
  TempHome other;
  other.write(QStringLiteral("feeds.fdb"), "<categories/>");  // without the shipped feeds
  const CliRun imported = runCli({QStringLiteral("--home"), other.path(), QStringLiteral("import-opml"), list});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  // The standard output has one line per feed, and standard error has the summary.
  EXPECT_EQ(imported.out.count("added\t"), 3) << imported.out.toStdString();
  EXPECT_TRUE(imported.err.contains("3 added, 0 skipped as duplicates, 0 refused"));
  EXPECT_EQ(contents(other), contents(home));
  EXPECT_EQ(types(other), types(home));

  // The same list again: every feed is already there.
  const QByteArray before = other.read(QStringLiteral("feeds.fdb"));
  // Importing the same list again reports each feed as a duplicate and leaves feeds.fdb byte for
  // byte as it was.
  const CliRun again = runCli({QStringLiteral("--home"), other.path(), QStringLiteral("import-opml"), list});
  ASSERT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out.count("duplicate\t"), 3);
  EXPECT_EQ(other.read(QStringLiteral("feeds.fdb")), before);
}

TEST_F(OpmlRoundTrip, MalformedListChangesNothing) {
  addFeed(home, QStringLiteral("News"), QStringLiteral("Daily News"), QStringLiteral("/news.xml"), FeedType::RSS);
  const QByteArray before = home.read(QStringLiteral("feeds.fdb"));
  // The outline is never closed, so the parse fails before any feed is looked at.
  const QString list = home.write(QStringLiteral("bad.opml"), "<opml><body><outline text=\"x\" xmlUrl=\"http://a/\">");
  const CliRun run = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("import-opml"), list});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("not well-formed XML")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Nothing was imported."));
  EXPECT_EQ(home.read(QStringLiteral("feeds.fdb")), before);
}

TEST_F(OpmlRoundTrip, EachFeedIsAddedSkippedOrRefusedWithItsReason) {
  server.route(QStringLiteral("/good.xml"), {.body = titledRss(QStringLiteral("Good Title"))});
  server.route(QStringLiteral("/page.html"), {.body = "<html><body>hello</body></html>"});
  server.route(QStringLiteral("/broken.xml"), {.body = "<rss><channel>"});
  server.route(QStringLiteral("/silent.xml"), {.stall = true});
  // The last outline repeats %1, so it becomes a duplicate of the first. The file: address is
  // refused for its scheme.
  const QString opml =
      QStringLiteral(
          "<opml version=\"2.0\"><body><outline text=\"Mixed\">"
          "<outline text=\"mine\" xmlUrl=\"%1\"/>"
          "<outline text=\"page\" xmlUrl=\"%2\"/>"
          "<outline text=\"broken\" xmlUrl=\"%3\"/>"
          "<outline text=\"silent\" xmlUrl=\"%4\"/>"
          "<outline text=\"local\" xmlUrl=\"file:///etc/passwd\"/>"
          "<outline text=\"again\" xmlUrl=\"%1\"/>"
          "</outline></body></opml>")
          .arg(server.url(QStringLiteral("/good.xml")).toString(), server.url(QStringLiteral("/page.html")).toString(),
               server.url(QStringLiteral("/broken.xml")).toString(),
               server.url(QStringLiteral("/silent.xml")).toString());
  const Result<OpmlOutline> outline = OpmlDocument::Parse(opml.toUtf8());
  ASSERT_TRUE(outline.ok());
  OpmlImporter importer(home.paths(), messages);
  // With a short time limit, the stalled route ends in the time-out reason instead of holding up
  // the test.
  importer.setTimeoutMs(300);
  importer.setConnectivityTest([] { return true; });
  const Result<OpmlImportReport> report = importer.Import(outline.value());
  ASSERT_TRUE(report.ok());
  const std::vector<OpmlImportEntry>& entries = report.value().entries;
  ASSERT_EQ(entries.size(), 6u);
  using Outcome = OpmlImportEntry::Outcome;
  struct Expected {
    Outcome outcome;
    const char* name;
    const char* reason;
  };
  // An added or duplicate feed takes the title its feed declares ("Good Title"), while refused
  // feeds keep their outline text.
  const Expected expected[] = {
      {Outcome::Added, "Good Title", ""},
      {Outcome::Refused, "page", "not supported by current version"},
      {Outcome::Refused, "broken", "not in a valid format"},
      {Outcome::Refused, "silent", "Server did not respond in timely manner"},
      {Outcome::Refused, "local", "Only http and https addresses"},
      {Outcome::Duplicate, "Good Title", ""},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].outcome, expected[i].outcome);
    EXPECT_EQ(entries[i].name, QString::fromLatin1(expected[i].name));
    EXPECT_EQ(entries[i].category, QStringLiteral("Mixed"));
    EXPECT_TRUE(entries[i].reason.contains(QString::fromLatin1(expected[i].reason))) << entries[i].reason.toStdString();
  }
  EXPECT_EQ(
      contents(home),
      (std::vector<OpmlCategory>{{"Mixed", {{"Good Title", server.url(QStringLiteral("/good.xml")).toString()}}}}));

  // Offline: refused whole, nothing written.
  const QByteArray before = home.read(QStringLiteral("feeds.fdb"));
  // When the connectivity test fails, the import is refused before any fetch, which is why the hit
  // count below stays at the first run's two.
  importer.setConnectivityTest([] { return false; });
  EXPECT_FALSE(importer.Import(outline.value()).ok());
  EXPECT_EQ(home.read(QStringLiteral("feeds.fdb")), before);
  EXPECT_EQ(server.hits(QStringLiteral("/good.xml")), 2);  // the second outline of it was fetched too
}

TEST_F(OpmlRoundTrip, FeedsPastACategorysRoomAreRefusedUnfetchedAndSaidOnce) {
  server.route(QStringLiteral("/t.xml"), {.body = titledRss(QString())});
  // The category holds 32765 feeds, two short of the 32767 limit. Of the five listed under "full"
  // (which joins "Full" despite its case), two fit and three are refused.
  home.write(QStringLiteral("feeds.fdb"), feedsDbWith(FeedsDocument::kMaxChildren - 2));
  const QString list =
      home.write(QStringLiteral("list.opml"), listOf(server.url(QStringLiteral("/t.xml")), {{"full", 5}}));

  const CliRun run = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("import-opml"), list});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out.count("added\t"), 2) << run.out.toStdString();
  EXPECT_EQ(run.out.count("refused\tfull\t"), 3) << run.out.toStdString();
  EXPECT_EQ(run.out.count("holds no more than 32767 feeds"), 3);
  // One line for the category, none per feed.
  EXPECT_EQ(run.err.count("3 feeds not imported: category \"full\" holds no more than 32767 feeds"), 1)
      << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("Overflow")) << run.err.toStdString();
  // Only the two feeds that fit are fetched.
  EXPECT_EQ(server.hits(QStringLiteral("/t.xml")), 2);  // what cannot be stored is not fetched
  const std::vector<OpmlCategory> stored = contents(home);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].feeds.size(), static_cast<size_t>(FeedsDocument::kMaxChildren));
  // New 0 and New 1 are added in list order, so New 1 is the last feed stored.
  EXPECT_EQ(stored[0].feeds.back().title, QStringLiteral("New 1"));
}

TEST_F(OpmlRoundTrip, AnImportWritesTheDatabaseOnce) {
  server.route(QStringLiteral("/t.xml"), {.body = titledRss(QString())});
  addFeed(home, QStringLiteral("News"), QStringLiteral("Daily News"), QStringLiteral("/news.xml"), FeedType::RSS);
  // News already holds Daily News, so it ends with four feeds. Other gains two, and Empty is
  // created with none, for five added.
  const QByteArray list = listOf(server.url(QStringLiteral("/t.xml")), {{"News", 3}, {"Other", 2}, {"Empty", 0}});
  const Result<OpmlOutline> outline = OpmlDocument::Parse(list);
  ASSERT_TRUE(outline.ok());

  // Every save renames a whole new file onto feeds.fdb.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(home.path()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  OpmlImporter importer(home.paths(), messages);
  importer.setConnectivityTest([] { return true; });
  const Result<OpmlImportReport> report = importer.Import(outline.value());
  int writes = 0;
  // The buffer is aligned for inotify_event because events are read in place through a cast.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t length; (length = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // Events on the watched folder itself carry no name (len 0). Only events naming feeds.fdb
      // count: a rename onto it or a close after writing it.
      if (event->len > 0 && qstrcmp(event->name, "feeds.fdb") == 0) ++writes;
      // Each event is a header followed by len bytes of name, so the next event starts after both.
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  ASSERT_TRUE(report.ok());
  EXPECT_EQ(report.value().count(OpmlImportEntry::Outcome::Added), 5);
  // Exactly one event named feeds.fdb means the five additions were saved together, not once per
  // feed.
  EXPECT_EQ(writes, 1);
  const std::vector<OpmlCategory> stored = contents(home);
  // The existing category stays first, and new categories follow in the list's order.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].feeds.size(), 4u);
  EXPECT_EQ(stored[1].name, QStringLiteral("Other"));
  EXPECT_EQ(stored[2].name, QStringLiteral("Empty"));
}

}  // namespace
}  // namespace tidewell::test
