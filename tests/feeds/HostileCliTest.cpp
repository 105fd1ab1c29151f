#include "support/CliRunner.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <QByteArray>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::CliRun;
using test::runCli;
using test::TempHome;
using test::TestHttpServer;

// What a terminal would act on: C0 controls but tab and line end, DEL, the
// C1 controls (U+0080..U+009F in UTF-8) and the direction controls.
bool hasTerminalControls(const QByteArray& out) {
  for (const QChar c : QString::fromUtf8(out)) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != '\t' && u != '\n') || (u >= 0x7f && u <= 0x9f)) return true;
    if ((u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x200e || u == 0x200f) return true;
  }
  return false;
}

QByteArray titledRss(const QByteArray& title) {
  return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
         "</title><item><title>a</title><link>http://example.invalid/a</link></item></channel></rss>";
}

// A title, a name or an address from outside reaches the terminal with its
// control characters written out: no escape sequence, bell, C1 control or
// direction override gets through, whichever command prints it.
TEST(HostileCli, TextOutputEscapesControlCharacters) {
  TempHome home;
  TestHttpServer server;
  const QByteArray hostile =
      "Tide\x1b]0;owned\x07 \xc2\x9b"
      "31m Log \xe2\x80\xae"
      "fdp.exe";
  server.route(QStringLiteral("/feed.xml"), {.body = titledRss(hostile)});
  server.route(QStringLiteral("/page"),
               {.body = "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\">"
                        "</head><body>p</body></html>",
                .contentType = "text/html"});
  // Names the feed database can hold (it refuses C0 controls) but a terminal acts on.
  home.write(QStringLiteral("feeds.fdb"),
             "<categories><category name=\"News \xc2\x9b"
             "2J\"><feed name=\"Invoice \xe2\x80\xae"
             "fdp.exe\" "
             "type=\"0\" id=\"5D4C3B2A-1F0E-4D9C-8B7A-695847362514\">http://example.invalid/f</feed></category>"
             "</categories>");
  const QString list =
      home.write(QStringLiteral("list.opml"),
                 "<?xml version=\"1.0\"?><opml version=\"1.0\"><body><outline text=\"Cat\x1b[2J\">"
                 "<outline text=\"Evil\x1b]0;owned\x07\" type=\"rss\" xmlUrl=\"data:text/xml,&lt;rss/&gt;\"/>"
                 "</outline></body></opml>");
  const QStringList base = {QStringLiteral("--home"), home.path()};
  struct Case {
    const char* name;
    QStringList args;
    QByteArray shows;  // a part of the output that must still be there
  };
  const Case cases[] = {
      {"discover", {QStringLiteral("discover"), server.url(QStringLiteral("/page")).toString()}, "Tide"},
      {"import-opml", {QStringLiteral("import-opml"), list}, "refused\t"},
      {"list", {QStringLiteral("list")}, "Invoice "},
      {"list --json", {QStringLiteral("list"), QStringLiteral("--json")}, "Invoice "},
  };
  for (const Case& c : cases) {
    const CliRun run = runCli(base + c.args);
    EXPECT_FALSE(hasTerminalControls(run.out)) << c.name << ": " << run.out.toStdString();
    EXPECT_FALSE(hasTerminalControls(run.err)) << c.name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(c.shows)) << c.name << ": " << run.out.toStdString();
  }
}

// add-feed, the feed dialog and an OPML list share one address check: only
// http and https addresses are subscribed, never a data:, file: or script
// address (each would be read again at every check).
TEST(HostileCli, AddFeedSubscribesWebAddressesOnly) {
  TempHome home;
  home.write(QStringLiteral("feeds.fdb"), "<categories/>");
  const QString local = home.write(QStringLiteral("local.xml"), titledRss("Local"));
  const QStringList base = {QStringLiteral("--home"), home.path()};
  for (const QString& address :
       {QStringLiteral("data:application/rss+xml,") + QString::fromUtf8(titledRss("Inline").toPercentEncoding()),
        QUrl::fromLocalFile(local).toString(), local, QStringLiteral("javascript:alert(1)"),
        QStringLiteral("ftp://example.invalid/feed.xml")}) {
    const CliRun run = runCli(
        base + QStringList{QStringLiteral("add-feed"), address, QStringLiteral("--category"), QStringLiteral("News")});
    EXPECT_EQ(run.exitCode, 1) << address.toStdString() << ": " << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("not a valid web address")) << run.err.toStdString();
    EXPECT_EQ(home.read(QStringLiteral("feeds.fdb")), QByteArray("<categories/>")) << address.toStdString();
  }
}

// A name with a control character in it is cleaned and kept, not refused:
// the feed's own title and a name given on the command line alike.
TEST(HostileCli, AddFeedCleansAName) {
  TempHome home;
  TestHttpServer server;
  home.write(QStringLiteral("feeds.fdb"), "<categories/>");
  server.route(QStringLiteral("/feed.xml"), {.body = titledRss("Harbour\x1b[31m News&#27;")});
  // A second address: the same one would be refused as subscribed already.
  server.route(QStringLiteral("/mine.xml"), {.body = titledRss("Mine")});
  const QStringList base = {QStringLiteral("--home"), home.path()};
  CliRun run = runCli(base + QStringList{QStringLiteral("add-feed"), server.url(QStringLiteral("/feed.xml")).toString(),
                                         QStringLiteral("--category"), QStringLiteral("News")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(home.read(QStringLiteral("feeds.fdb")).contains("name=\"Harbour[31m News\""))
      << home.read(QStringLiteral("feeds.fdb")).toStdString();
  run = runCli(base + QStringList{QStringLiteral("add-feed"), server.url(QStringLiteral("/mine.xml")).toString(),
                                  QStringLiteral("--category"), QStringLiteral("News"), QStringLiteral("--name"),
                                  QStringLiteral("Mine\x1b[2J\u202e")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(home.read(QStringLiteral("feeds.fdb")).contains("name=\"Mine[2J\""))
      << home.read(QStringLiteral("feeds.fdb")).toStdString();
}

// A feed address with a user name and password in it: they are kept apart
// (the keyring, or scrambled in AppCfg.cfg where there is none, as the SMTP
// password is), never in feeds.fdb, `list` or an exported list; a check still
// signs in with them.
TEST(HostileCli, FeedPasswordsStayOutOfTheFeedList) {
  TempHome home;
  TestHttpServer server;
  home.write(QStringLiteral("feeds.fdb"), "<categories/>");
  const QByteArray expected = "Basic " + QByteArray("reader:s3cret").toBase64();
  server.route(QStringLiteral("/private.xml"), {.handler = [&](const TestHttpServer::Request& request) {
                 if (request.header("authorization") != expected) {
                   return TestHttpServer::Response{
                       .status = 401, .body = "sign in", .headers = {{"WWW-Authenticate", "Basic realm=\"feeds\""}}};
                 }
                 return TestHttpServer::Response{.body = titledRss("Private")};
               }});
  QUrl address = server.url(QStringLiteral("/private.xml"));
  address.setUserInfo(QStringLiteral("reader:s3cret"));
  const QStringList base = {QStringLiteral("--home"), home.path()};
  CliRun run = runCli(base + QStringList{QStringLiteral("add-feed"), address.toString(), QStringLiteral("--category"),
                                         QStringLiteral("News")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString id = QString::fromUtf8(run.out).trimmed();
  EXPECT_FALSE(home.read(QStringLiteral("feeds.fdb")).contains("s3cret")) << home.read("feeds.fdb").toStdString();
  EXPECT_TRUE(
      home.read(QStringLiteral("feeds.fdb")).contains(server.url(QStringLiteral("/private.xml")).toString().toUtf8()));

  const QString list = home.file(QStringLiteral("out.opml"));
  for (const QStringList& args : {QStringList{QStringLiteral("list")},
                                  {QStringLiteral("list"), QStringLiteral("--json")},
                                  {QStringLiteral("export-opml"), list}}) {
    run = runCli(base + args);
    EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << ": " << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("s3cret") || run.err.contains("s3cret")) << args.join(' ').toStdString();
  }
  EXPECT_FALSE(home.read(QStringLiteral("out.opml")).contains("s3cret"));

  // The check signs in with what was kept.
  run = runCli(base + QStringList{QStringLiteral("check"), id});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().back().header("authorization"), expected);
  // The feed moved to another host (the same server by another name): the
  // credentials are not sent there.
  QByteArray moved = home.read(QStringLiteral("feeds.fdb"));
  moved.replace("127.0.0.1", "localhost");
  home.write(QStringLiteral("feeds.fdb"), moved);
  const size_t asked = server.requests().size();
  run = runCli(base + QStringList{QStringLiteral("check"), id});
  for (size_t i = asked; i < server.requests().size(); ++i) {
    EXPECT_TRUE(server.requests()[i].header("authorization").isEmpty());
  }

  // From a list: the same.
  TempHome other;
  other.write(QStringLiteral("feeds.fdb"), "<categories/>");
  const QString opml = other.write(QStringLiteral("in.opml"),
                                   "<?xml version=\"1.0\"?><opml version=\"1.0\"><body><outline text=\"News\">"
                                   "<outline text=\"Private\" type=\"rss\" xmlUrl=\"" +
                                       address.toString().toUtf8() + "\"/></outline></body></opml>");
  run = runCli({QStringLiteral("--home"), other.path(), QStringLiteral("import-opml"), opml});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("added\t")) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains("s3cret"));
  EXPECT_FALSE(other.read(QStringLiteral("feeds.fdb")).contains("s3cret"));
  EXPECT_TRUE(other.read(QStringLiteral("feeds.fdb")).contains("Private"));
}

// A feeds.fdb written before the passwords were kept apart: the first
// command takes the password out of the file, and checks still sign in.
TEST(HostileCli, AnOldFeedListLosesItsPasswordsToTheKeyring) {
  TempHome home;
  TestHttpServer server;
  const QByteArray expected = "Basic " + QByteArray("reader:s3cret").toBase64();
  server.route(QStringLiteral("/private.xml"), {.handler = [&](const TestHttpServer::Request& request) {
                 return request.header("authorization") == expected
                            ? TestHttpServer::Response{.body = titledRss("Private")}
                            : TestHttpServer::Response{.status = 401,
                                                       .body = "sign in",
                                                       .headers = {{"WWW-Authenticate", "Basic realm=\"feeds\""}}};
               }});
  QUrl address = server.url(QStringLiteral("/private.xml"));
  address.setUserInfo(QStringLiteral("reader:s3cret"));
  const QString id = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
  home.write(QStringLiteral("feeds.fdb"),
             "<categories><category name=\"News\"><feed name=\"Private\" type=\"0\" id=\"" + id.toUtf8() + "\">" +
                 address.toEncoded() + "</feed></category></categories>");
  const QStringList base = {QStringLiteral("--home"), home.path()};
  CliRun run = runCli(base + QStringList{QStringLiteral("list")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_FALSE(home.read(QStringLiteral("feeds.fdb")).contains("s3cret")) << home.read("feeds.fdb").toStdString();
  EXPECT_TRUE(home.read(QStringLiteral("feeds.fdb")).contains(server.url(QStringLiteral("/private.xml")).toEncoded()));

  run = runCli(base + QStringList{QStringLiteral("check"), id});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().back().header("authorization"), expected);
}

}  // namespace
}  // namespace tidewell
