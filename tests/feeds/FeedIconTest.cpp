/*
 * Tests how a feed's icon is found, checked, stored and reported. Icon hints come from a feed
 * body, through detection or a parse, or from a site's HTML page. FeedIconImage decodes, refuses
 * and normalises the pictures. FeedIconFetch runs against a local TestHttpServer after a FeedCheck
 * has finished, and FeedIcons keeps the per-run request state. The command line's icons, list and
 * delete-feed commands are covered as well. The fetch tests rely on one order: the check runs
 * first and the fetch takes its hints from the check's result, so the server's hit counters can
 * show the feed was downloaded once.
 */
#include "feeds/FeedCheck.h"
#include "feeds/FeedIconFetch.h"
#include "feeds/FeedIconImage.h"
#include "feeds/FeedIconSources.h"
#include "feeds/FeedIcons.h"
#include "feeds/FeedParser.h"
#include "feeds/FeedValidation.h"
#include "support/CliRunner.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::CliRun;
using test::runCli;
using test::TempHome;
using test::TestHttpServer;

// Writes the image through a QBuffer over an in-memory byte array, so the result is exactly what
// Qt's encoder produced for that format, ready to be served or decoded.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A picture of one colour. ARGB32 keeps the alpha channel. Each case picks width and height to hit
// a decode rule: square, banner, too large or a small ICO.
QByteArray picture(QRgb color, int width, int height, const char* format = "png") {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return encoded(image, format);
}

// A 1 x 1 GIF of one red pixel.
const char kRedGifBytes[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
// sizeof includes the literal's terminating NUL, hence the minus one. The explicit length also
// keeps the NUL bytes inside the GIF data, which a plain char* constructor would stop at.
const QByteArray kRedGif(kRedGifBytes, sizeof(kRedGifBytes) - 1);

// qRgb gives full alpha, so these compare directly against pixels read back from decoded or stored
// icons.
const QRgb kGreen = qRgb(0, 160, 0);
const QRgb kBlue = qRgb(0, 0, 200);
const QRgb kRed = qRgb(255, 0, 0);

// A minimal RSS 2.0 document with one item. channelExtra lands after the channel title, so cases
// can add a link, image or podcast element there.
QByteArray rss(const QByteArray& channelExtra) {
  return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Tide Log</title>" + channelExtra +
         "<item><title>a</title><link>http://127.0.0.1/a</link></item></channel></rss>";
}

// An HTML page whose head receives each case's link or base elements.
QByteArray page(const QByteArray& head) {
  return "<!DOCTYPE html><html><head><title>Site</title>" + head + "</head><body><p>Hello</p></body></html>";
}

TEST(FeedIconSources, TheFeedNamesItsPictureAndSite) {
  const QUrl at(QStringLiteral("http://site.test/feeds/main.xml"));
  struct Case {
    const char* name;
    QByteArray body;
    const char* image;
    const char* site;
  };
  // Per case, the image and site strings are what both hint sets must hold. An ATOM icon outranks
  // its logo, xml:base outranks the feed address, and a self link never names the site. Non-web
  // schemes and non-feeds give empty hints.
  const Case cases[] = {
      {"RSS 2.0 image, relative to the feed",
       rss("<link>http://site.test/</link><image><url>/logo.png</url><title>x</title></image>"),
       "http://site.test/logo.png", "http://site.test/"},
      {"RSS podcast art when there is no image",
       rss("<link>http://site.test/pod/</link><itunes:image href=\"art.jpg\"/>")
           .replace("<rss version=\"2.0\">",
                    "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">"),
       "http://site.test/feeds/art.jpg", "http://site.test/pod/"},
      {"RSS 1.0 image beside the channel",
       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\">"
       "<channel><title>t</title><link>http://site.test/home</link></channel>"
       "<image><url>http://img.test/i.gif</url></image></rdf:RDF>",
       "http://img.test/i.gif", "http://site.test/home"},
      {"ATOM icon before logo, xml:base and the alternate link",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"http://cdn.test/a/\"><title>t</title>"
       "<logo>logo.png</logo><icon>icon.ico</icon><link rel=\"self\" href=\"http://site.test/atom\"/>"
       "<link rel=\"alternate\" type=\"text/html\" href=\"http://site.test/\"/></feed>",
       "http://cdn.test/a/icon.ico", "http://site.test/"},
      {"ATOM logo alone, link without rel",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title><logo>/l.png</logo>"
       "<link href=\"/blog/\"/></feed>",
       "http://site.test/l.png", "http://site.test/blog/"},
      {"only web addresses", rss("<link>javascript:alert(1)</link><image><url>file:///etc/passwd</url></image>"), "",
       ""},
      {"not a feed", "<html><body>no</body></html>", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A check reads them in its one pass: the parse of a merge, or a detection.
    const FeedDetection detected = DetectFeedType(c.body, {}, at);
    // Parsing with the detected type means both hint sets come from the same body through the two
    // code paths a check can take.
    const ParseResult parsed = ParseFeedItems(detected.type, c.body, {}, at);
    // Both hint sets must agree field by field.
    for (const FeedIconHints& hints : {detected.icon, parsed.icon}) {
      EXPECT_EQ(hints.image.toString(), QString::fromLatin1(c.image));
      EXPECT_EQ(hints.site.toString(), QString::fromLatin1(c.site));
    }
  }
  // The favicon address keeps the scheme, host and port and drops the path and query. An ftp
  // address gives an empty URL.
  EXPECT_EQ(FeedIconSources::favicon(QUrl("https://site.test:8443/a/b?c")).toString(),
            QStringLiteral("https://site.test:8443/favicon.ico"));
  EXPECT_TRUE(FeedIconSources::favicon(QUrl("ftp://site.test/")).isEmpty());
}

TEST(FeedIconSources, ThePageNamesItsIconsBestFirst) {
  const QUrl at(QStringLiteral("http://site.test/blog/"));
  struct Case {
    const char* name;
    QByteArray head;
    QStringList expected;
  };
  // Expected lists are in order of preference. In the sizes case, sized icons of 32 px and more
  // come in ascending size (32, then 192), then the unsized one, then 16, with the touch icon
  // last.
  const Case cases[] = {
      {"rel spellings, relative to the page",
       "<link rel=\"shortcut icon\" href=\"fav.ico\"><link rel=\"ICON\" href=\"/other.png\">",
       {"http://site.test/blog/fav.ico", "http://site.test/other.png"}},
      {"sizes: 32 px and up smallest first, then none, then smaller; touch icons last",
       "<link rel=\"apple-touch-icon\" href=\"/touch.png\">"
       "<link rel=\"icon\" sizes=\"16x16\" href=\"/16.png\">"
       "<link rel=\"icon\" href=\"/plain.ico\">"
       "<link rel=\"icon\" sizes=\"192x192\" href=\"/192.png\">"
       "<link rel=\"icon\" sizes=\"32x32\" href=\"/32.png\">",
       {"http://site.test/32.png", "http://site.test/192.png", "http://site.test/plain.ico", "http://site.test/16.png",
        "http://site.test/touch.png"}},
      {"base element, repeats dropped",
       "<base href=\"http://cdn.test/x/\"><link rel=\"icon\" href=\"i.png\"><link rel=\"icon\" href=\"i.png\">",
       {"http://cdn.test/x/i.png"}},
      {"no vector pictures, other rels or schemes",
       "<link rel=\"icon\" type=\"image/svg+xml\" href=\"/i.svg\"><link rel=\"icon\" href=\"/j.SVG\">"
       "<link rel=\"stylesheet\" href=\"/s.css\"><link rel=\"icon\" href=\"data:image/png;base64,AAAA\">"
       "<link rel=\"icon\">",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList found;
    // Each URL returned by fromPage is compared as a string, so order and duplicates both matter.
    for (const QUrl& url : FeedIconSources::fromPage(page(c.head), at)) found << url.toString();
    EXPECT_EQ(found, c.expected);
  }
}

TEST(FeedIconImage, DecodesScalesAndRefuses) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool ok;
    const char* error;  // part of the reason
  };
  // A case's error string need only be contained in the decoder's reason. For the successful cases
  // the fragment is empty, which any string contains, so only ok() decides them.
  const Case cases[] = {
      {"PNG", picture(kGreen, 48, 48), true, ""},
      {"ICO", picture(kBlue, 16, 16, "ico"), true, ""},
      {"GIF", kRedGif, true, ""},
      {"JPEG", picture(kBlue, 40, 40, "jpg"), true, ""},
      {"HTML", page(""), false, "not an image"},
      {"empty", "", false, "not an image"},
      {"cut PNG", picture(kGreen, 48, 48).left(40), false, "not an image"},
      {"vector picture", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>", false,
       "not an image"},
      {"absurdly large", picture(kGreen, FeedIconImage::kMaxSide + 1, FeedIconImage::kMaxSide + 1), false, "too large"},
      {"a banner", picture(kGreen, 88, 31), false, "not square"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FeedIconImage::Decoded decoded = FeedIconImage::decode(c.bytes);
    // The reason is streamed on failure so a wrong refusal shows why.
    EXPECT_EQ(decoded.ok(), c.ok) << decoded.error.toStdString();
    EXPECT_TRUE(decoded.error.contains(QString::fromLatin1(c.error))) << decoded.error.toStdString();
  }

  // A small icon grows by whole pixels; a wide one sits in the middle of a clear square.
  QImage checker(2, 2, QImage::Format_ARGB32);
  checker.setPixel(0, 0, kRed);
  checker.setPixel(1, 0, kBlue);
  checker.setPixel(0, 1, kBlue);
  checker.setPixel(1, 1, kRed);
  // The 2 x 2 checker grows to 32 x 32, so each source pixel becomes a 16 x 16 block. (15, 15) is
  // the last pixel of the red top-left block and (16, 15) the first of the blue top-right one, so
  // the edge is sharp with no blended colour.
  const QImage grown = FeedIconImage::normalise(checker).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(grown.size(), QSize(32, 32));
  EXPECT_EQ(grown.pixel(15, 15), kRed);
  EXPECT_EQ(grown.pixel(16, 15), kBlue);
  QImage wide(40, 20, QImage::Format_ARGB32);
  wide.fill(kGreen);
  // A 2:1 picture fitted into the square fills only a middle band. Row 2 near the top stays fully
  // transparent while the centre is the picture's green.
  const QImage centred = FeedIconImage::normalise(wide).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(centred.pixel(16, 2)), 0);
  EXPECT_EQ(centred.pixel(16, 16), kGreen);
}

// One site on the test server: its feed at /feed.xml and whatever the case routes.
struct Site {
  // Each case builds its own Site, so routes, hit counters and the icon file never carry over
  // between cases.
  TestHttpServer server;
  TempHome home;
  QNetworkAccessManager manager;
  // The target the fetch writes to inside the temporary home. The refusal tests check that nothing
  // appears here.
  QString iconPath = home.file(QStringLiteral("Icons/feed.png"));

  // An absolute URL on this server as bytes, for splicing into feed bodies such as a channel link.
  QByteArray url(const char* path) const { return server.url(QString::fromLatin1(path)).toString().toUtf8(); }
  // The feed's check, then the icon fetch from what the check read: the
  // feed is downloaded once, by the check.
  FeedIconResult fetch() {
    // Step one: a Detect-stage check of /feed.xml, whose result carries the icon hints it read.
    const QString feed = server.url(QStringLiteral("/feed.xml")).toString();
    FeedCheck check(&manager, [] { return true; });
    QSignalSpy checked(&check, &FeedCheck::finished);
    FeedCheckRequest request;
    request.stage = CheckStage::Detect;
    request.url = feed;
    request.timeoutMs = 5000;
    EXPECT_TRUE(check.start(request));
    // If the check never finishes, the hints stay empty and the fetch still runs, so a failed
    // check still reaches the favicon fallback.
    EXPECT_TRUE(checked.wait(30000));
    const FeedIconHints hints =
        checked.isEmpty() ? FeedIconHints{} : checked.first().first().value<FeedCheckResult>().icon;
    FeedIconFetch fetch(&manager);
    QSignalSpy spy(&fetch, &FeedIconFetch::finished);
    // The request is the feed address, the hints, the file to write and a timeout in milliseconds.
    EXPECT_TRUE(fetch.start({feed, hints, iconPath, 5000}));
    EXPECT_TRUE(spy.wait(30000));
    // Exactly one hit on the feed, even when it answered 500, shows the fetch worked only from the
    // check's hints and never downloaded the feed itself.
    EXPECT_EQ(server.hits(QStringLiteral("/feed.xml")), 1);
    return spy.isEmpty() ? FeedIconResult{} : spy.first().first().value<FeedIconResult>();
  }
  // Reads the stored file back from disk, checks it is kSide square, and returns pixel (16, 16),
  // which after normalising lies inside every case's picture.
  QRgb storedCentre() const {
    const QImage stored(iconPath);
    EXPECT_EQ(stored.size(), QSize(FeedIconImage::kSide, FeedIconImage::kSide));
    return stored.convertToFormat(QImage::Format_ARGB32).pixel(16, 16);
  }
};

TEST(FeedIconFetch, FindsTheIconWhereTheSiteKeepsIt) {
  // A template for HTML responses. Each case copies it and sets the body.
  const TestHttpServer::Response html{.contentType = "text/html"};
  struct Case {
    const char* name;
    std::function<void(Site&)> routes;
    const char* from;  // the picture's path
    QRgb color;
  };
  const Case cases[] = {
      {"the channel's image",
       [](Site& s) {
         s.server.route("/feed.xml", {.body = rss("<image><url>/logo.png</url></image>")});
         // The favicon is also served, in another colour, so a green result proves the channel
         // image is tried before it.
         s.server.route("/logo.png", {.body = picture(kGreen, 64, 64), .contentType = "image/png"});
         s.server.route("/favicon.ico", {.body = picture(kBlue, 16, 16, "ico")});
       },
       "/logo.png", kGreen},
      {"an ATOM icon",
       [](Site& s) {
         s.server.route("/feed.xml", {.body = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title>"
                                              "<icon>/i.gif</icon></feed>"});
         s.server.route("/i.gif", {.body = kRedGif, .contentType = "image/gif"});
       },
       "/i.gif", kRed},
      {"a link element of the home page",
       [html](Site& s) {
         // The channel link is absolute, built from the server's address, so the home page is
         // fetched from the same server.
         s.server.route("/feed.xml", {.body = rss("<link>" + s.url("/home/") + "</link>")});
         TestHttpServer::Response home = html;
         home.body = page("<link rel=\"shortcut icon\" href=\"/img/site.ico\">");
         s.server.route("/home/", home);
         s.server.route("/img/site.ico", {.body = picture(kBlue, 16, 16, "ico"), .contentType = "image/x-icon"});
       },
       "/img/site.ico", kBlue},
      {"/favicon.ico, after a banner and a page without icons",
       [html](Site& s) {
         // The banner is refused as not square and the home page has no icons, so the search falls
         // through to /favicon.ico.
         s.server.route("/feed.xml", {.body = rss("<link>" + s.url("/") +
                                                  "</link><image><url>/banner.png</url>"
                                                  "</image>")});
         s.server.route("/banner.png", {.body = picture(kGreen, 88, 31)});
         TestHttpServer::Response home = html;
         home.body = page("");
         s.server.route("/", home);
         s.server.route("/favicon.ico", {.body = picture(kRed, 32, 32, "ico")});
       },
       "/favicon.ico", kRed},
      {"a feed that fails still has its site's favicon",
       [](Site& s) {
         // A failing feed gives no hints, yet the favicon of the feed address's host is still
         // tried.
         s.server.route("/feed.xml", {.status = 500, .body = "oops", .contentType = "text/plain"});
         s.server.route("/favicon.ico", {.body = picture(kBlue, 16, 16, "ico")});
       },
       "/favicon.ico", kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    c.routes(site);
    const FeedIconResult result = site.fetch();
    // A missing icon stops this case here, printing the fetch's reason.
    ASSERT_TRUE(result.found) << result.reason.toStdString();
    // Only the path is compared, because host and port belong to the test server.
    EXPECT_EQ(result.iconUrl.path(), QString::fromLatin1(c.from));
    EXPECT_EQ(site.storedCentre(), c.color);
  }
}

TEST(FeedIconFetch, RefusesWhatIsNoIcon) {
  struct Case {
    const char* name;
    std::function<void(Site&)> routes;
    QStringList reasons;  // parts of the reason
  };
  const Case cases[] = {
      {"nothing anywhere",
       [](Site& s) { s.server.route("/feed.xml", {.body = rss("")}); },
       {"no icon found", "/favicon.ico (HTTP 404)"}},
      {"web pages instead of pictures",
       [](Site& s) {
         s.server.route("/feed.xml", {.body = rss("<image><url>/logo.png</url></image>")});
         s.server.route("/logo.png", {.body = page(""), .contentType = "text/html"});
         s.server.route("/favicon.ico", {.body = page(""), .contentType = "text/html"});
       },
       {"/logo.png (not an image)", "/favicon.ico (not an image)"}},
      {"a huge picture and an endless body",
       [](Site& s) {
         s.server.route("/feed.xml", {.body = rss("<image><url>/logo.png</url></image>")});
         // 3000 px on a side is over kMaxSide, so it is refused with its dimensions in the reason.
         s.server.route("/logo.png", {.body = picture(kGreen, 3000, 3000)});
         // A streamed 64 MiB body. The reason shows the download stopped once it passed 1024 KiB.
         s.server.route("/favicon.ico", {.streamBytes = qint64(64) << 20});
       },
       {"/logo.png (image too large (3000 x 3000 px))", "/favicon.ico (more than 1024 KiB)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    c.routes(site);
    const FeedIconResult result = site.fetch();
    EXPECT_FALSE(result.found);
    for (const QString& reason : c.reasons) EXPECT_TRUE(result.reason.contains(reason)) << result.reason.toStdString();
    // After a refusal no icon file is left behind.
    EXPECT_FALSE(QFileInfo::exists(site.iconPath));
  }
}

TEST(FeedIcons, TriesAFeedOncePerRun) {
  TestHttpServer server;
  server.route("/feed.xml", {.body = rss("")});
  TempHome home;
  QNetworkAccessManager manager;
  FeedIcons icons(home.paths(), &manager);
  QSignalSpy fetched(&icons, &FeedIcons::fetched);
  const QString feed = server.url(QStringLiteral("/feed.xml")).toString();
  // A well-formed id; its form matters for the later refusal of a path-like id.
  const QString id = QStringLiteral("11111111-2222-3333-4444-555555555555");

  EXPECT_TRUE(icons.request(id, feed, {}));
  // A second request for the same id is refused while the first is still queued.
  EXPECT_FALSE(icons.request(id, feed, {}));  // queued already
  ASSERT_TRUE(fetched.wait(30000));
  // The fetched signal's second argument is the result, here a failure since the feed names no
  // icon and the favicon is absent.
  EXPECT_FALSE(fetched.first().at(1).value<FeedIconResult>().found);
  // After one failed attempt, the same id is refused for the rest of this FeedIcons object's life.
  EXPECT_FALSE(icons.request(id, feed, {}));  // failed once in this run: left alone
  // One favicon hit confirms a single attempt was made, not a retry.
  EXPECT_EQ(server.hits(QStringLiteral("/favicon.ico")), 1);

  // A feed with an icon is never fetched; an id that could name another file never is either.
  server.route("/favicon.ico", {.body = picture(kBlue, 16, 16, "ico")});
  const QString other = QStringLiteral("66666666-7777-8888-9999-AAAAAAAAAAAA");
  EXPECT_TRUE(icons.request(other, feed, {}));
  ASSERT_TRUE(fetched.wait(30000));
  EXPECT_TRUE(icons.hasIcon(other));
  // storedIcon finds the file at the path that paths().feedIcon gives for the id.
  EXPECT_EQ(FeedIcons::storedIcon(home.paths(), other), home.paths().feedIcon(other));
  // An id that is a relative path is refused before any fetch starts.
  EXPECT_FALSE(icons.request(QStringLiteral("../feeds"), feed, {}));
  // With every queued fetch finished, the object is no longer busy.
  EXPECT_FALSE(icons.busy());
}

TEST(FeedIcons, CommandLine) {
  TestHttpServer server;
  server.route("/a/feed.xml", {.body = rss("<image><url>/a/logo.png</url></image>")});
  server.route("/a/logo.png", {.body = picture(kGreen, 48, 48)});
  server.route("/b/feed.xml", {.body = rss("")});
  const QString a = QStringLiteral("11111111-2222-3333-4444-555555555555");
  const QString b = QStringLiteral("66666666-7777-8888-9999-AAAAAAAAAAAA");
  TempHome home;
  // A feeds file with one category and two feeds. Feed A's channel names a picture and feed B
  // names nothing.
  home.write(QStringLiteral("feeds.fdb"),
             "<categories><category name=\"Tide\"><feed name=\"A\" type=\"0\" id=\"" + a.toUtf8() + "\">" +
                 server.url(QStringLiteral("/a/feed.xml")).toString().toUtf8() +
                 "</feed><feed name=\"B\" type=\"0\" id=\"" + b.toUtf8() + "\">" +
                 server.url(QStringLiteral("/b/feed.xml")).toString().toUtf8() + "</feed></category></categories>");
  // --home points each command line run at the temporary home instead of the user's.
  const QStringList base = {QStringLiteral("--home"), home.path()};
  const QString iconA = home.paths().feedIcon(a);

  CliRun run = runCli(base + QStringList{"icons", "fetch"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // One JSON object per line, one line per feed, in the order the feeds file lists them.
  const QList<QByteArray> lines = run.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
  const QJsonObject found = QJsonDocument::fromJson(lines[0]).object();
  EXPECT_EQ(found.value("id").toString(), a);
  EXPECT_EQ(found.value("icon").toString(), server.url(QStringLiteral("/a/logo.png")).toString());
  EXPECT_EQ(found.value("path").toString(), iconA);
  const QJsonObject none = QJsonDocument::fromJson(lines[1]).object();
  EXPECT_EQ(none.value("id").toString(), b);
  // A failed feed's line carries a reason and no icon key.
  EXPECT_FALSE(none.contains("icon"));
  EXPECT_TRUE(none.value("reason").toString().contains("no icon found")) << lines[1].toStdString();
  EXPECT_TRUE(QFileInfo::exists(iconA));
  // Each feed was read once, by its own check; the icons came from there.
  EXPECT_EQ(server.hits(QStringLiteral("/a/feed.xml")), 1);
  // Each feed was downloaded exactly once, by its own check.
  EXPECT_EQ(server.hits(QStringLiteral("/b/feed.xml")), 1);

  // The list names the stored icon of the feed that has one.
  run = runCli(base + QStringList{"list", "--json"});
  // The list output nests categories, then feeds. The first category holds both feeds.
  const QJsonArray feeds = QJsonDocument::fromJson(run.out)
                               .object()
                               .value("categories")
                               .toArray()
                               .first()
                               .toObject()
                               .value("feeds")
                               .toArray();
  ASSERT_EQ(feeds.size(), 2) << run.out.toStdString();
  // A feed with a stored icon reports its file path; one without has no icon key.
  EXPECT_EQ(feeds[0].toObject().value("icon").toString(), iconA);
  EXPECT_FALSE(feeds[1].toObject().contains("icon"));

  // Only the given feeds; an unknown id is refused.
  run = runCli(base + QStringList{"icons", "fetch", b});
  EXPECT_EQ(run.exitCode, 0);
  // Naming one feed gives exactly one output line.
  EXPECT_EQ(run.out.count('\n'), 1);
  run = runCli(base + QStringList{"icons", "fetch", "nope"});
  // An unknown id exits with 1 and names the id on stderr.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("nope"));
  // icons without a subcommand exits with 2.
  EXPECT_EQ(runCli(base + QStringList{"icons"}).exitCode, 2);

  // The icon goes with its feed.
  run = runCli(base + QStringList{"delete-feed", a});
  // Deleting feed A also removes its icon file.
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(iconA));
}

}  // namespace
}  // namespace tidewell
