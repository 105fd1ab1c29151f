/*
 * Tests the feed download layer against a local HTTP server that can delay, stall, drip, reset,
 * redirect or chunk its answers. FeedDownloader tests fetch through test::fetchOnce and check the
 * DownloadResult for body, status, headers, charset and conditional requests, and for each fault
 * the error kind and its timing. ViewerCheck tests drive the viewer's check asynchronously by
 * waiting on its finished signal. In them, ScriptedMessages supplies the Retry/Cancel answers and
 * records each box shown.
 */
#include "feeds/FeedDownloader.h"
#include "feeds/FeedFetch.h"
#include "feeds/LogSink.h"
#include "feeds/ViewerCheck.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"
#include "support/WaitForDownload.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::TestHttpServer;

// A minimal RSS body; each success path must return exactly these bytes.
const QByteArray kFeed =
    "<?xml version=\"1.0\"?><rss><channel><title>T</title><item><title>i</title></item>"
    "</channel></rss>";

// Builds download options for one URL, with a time limit that defaults to three seconds.
DownloadOptions options(const QUrl& url, int timeoutMs = 3000) {
  DownloadOptions o;
  o.url = url;
  o.timeoutMs = timeoutMs;
  return o;
}

TEST(FeedDownloader, AnswersArriveWithTheirHeadersWhateverTheStatus) {
  TestHttpServer server;
  TestHttpServer::Response ok;
  ok.body = kFeed;
  // The quoted, upper-case charset must come back lower-cased and without quotes.
  ok.contentType = "application/rss+xml; charset=\"ISO-8859-1\"";
  ok.headers = {{"ETag", "\"abc\""}, {"Last-Modified", "Sat, 07 Sep 2002 00:00:01 GMT"}};
  server.route(QStringLiteral("/feed"), ok);
  TestHttpServer::Response deflated;
  // qCompress puts a four-byte length before the zlib data; mid(4) drops it, leaving a plain zlib
  // stream.
  deflated.body = qCompress(kFeed).mid(4);  // a zlib stream: Content-Encoding deflate
  deflated.headers = {{"Content-Encoding", "deflate"}};
  server.route(QStringLiteral("/deflated"), deflated);
  // Redirects to /feed, so the downloader has to follow one hop.
  server.route(QStringLiteral("/moved"), {.redirectTo = "/feed"});
  // The 300 ms delay stays well inside the three-second limit, so the fetch must still complete.
  server.route(QStringLiteral("/late"), {.body = kFeed, .delayMs = 300});
  // The body arrives in 7-byte chunks and must be reassembled byte for byte.
  server.route(QStringLiteral("/chunks"), {.body = kFeed, .chunked = true, .chunkSize = 7});

  DownloadResult result = test::fetchOnce(options(server.url(QStringLiteral("/feed"))));
  EXPECT_TRUE(result.completed());
  EXPECT_EQ(result.httpStatus, 200);
  EXPECT_EQ(result.body, kFeed);
  EXPECT_EQ(result.charset, QStringLiteral("iso-8859-1"));
  EXPECT_EQ(result.etag, QByteArray("\"abc\""));
  EXPECT_EQ(result.lastModified, QByteArray("Sat, 07 Sep 2002 00:00:01 GMT"));
  // The last recorded request is the /feed fetch just made, and it shows the headers the
  // downloader sends.
  const TestHttpServer::Request& request = server.requests().back();
  EXPECT_EQ(request.method, QByteArray("GET"));
  EXPECT_EQ(request.header("Cache-Control"), QByteArray("no-cache"));
  EXPECT_TRUE(request.header("User-Agent").startsWith("Tidewell/"));
  // Left to Qt, which then also undoes the compression.
  EXPECT_TRUE(request.header("Accept-Encoding").contains("gzip"));
  // No validator was set in the options, so no conditional header may be sent.
  EXPECT_TRUE(request.header("If-None-Match").isEmpty());

  for (const char* path : {"/deflated", "/moved", "/late", "/chunks"}) {
    SCOPED_TRACE(path);
    result = test::fetchOnce(options(server.url(QString::fromLatin1(path))));
    EXPECT_TRUE(result.completed());
    EXPECT_EQ(result.body, kFeed);
  }
  // After the loop, result holds the /chunks fetch, which had no redirect, so its final URL is the
  // one requested.
  EXPECT_EQ(result.finalUrl, server.url(QStringLiteral("/chunks")));

  // A 404 HTML page is an answer like any other: the parser judges it.
  result = test::fetchOnce(options(server.url(QStringLiteral("/missing"))));
  EXPECT_TRUE(result.completed());
  EXPECT_EQ(result.httpStatus, 404);
  EXPECT_TRUE(result.body.contains("Not Found"));
}

TEST(FeedDownloader, ConditionalRequestAndNotModified) {
  TestHttpServer server;
  // Answers 304 only when the sent If-None-Match equals "v1"; any other request gets the full
  // feed.
  server.route(QStringLiteral("/feed"), {.handler = [](const TestHttpServer::Request& request) {
                 TestHttpServer::Response response;
                 if (request.header("If-None-Match") == "\"v1\"") {
                   response.status = 304;
                 } else {
                   response.body = kFeed;
                 }
                 return response;
               }});
  DownloadOptions o = options(server.url(QStringLiteral("/feed")));
  o.ifNoneMatch = "\"v1\"";
  o.ifModifiedSince = "Sat, 07 Sep 2002 00:00:01 GMT";
  const DownloadResult result = test::fetchOnce(o);
  // A 304 counts as not modified and leaves the body empty.
  EXPECT_TRUE(result.notModified());
  EXPECT_TRUE(result.body.isEmpty());
  // If-Modified-Since is sent alongside If-None-Match, not in place of it.
  EXPECT_EQ(server.requests().back().header("If-Modified-Since"), QByteArray("Sat, 07 Sep 2002 00:00:01 GMT"));
}

TEST(FeedDownloader, FaultsEndInTheirOwnErrorWithinTheTimeLimit) {
  TestHttpServer server;
  // A 70 MiB body, served both at a fixed length and chunked, to reach the size limit.
  QByteArray large(70 * 1024 * 1024, 'x');
  // /never takes the request and never answers; /drip stops after 20 bytes; /reset drops the
  // connection after 30; /loop redirects to itself.
  server.route(QStringLiteral("/never"), {.stall = true});
  server.route(QStringLiteral("/drip"), {.body = kFeed, .stallAfterBytes = 20});
  server.route(QStringLiteral("/reset"), {.body = kFeed, .resetAfterBytes = 30});
  server.route(QStringLiteral("/loop"), {.redirectTo = "/loop"});
  server.route(QStringLiteral("/large"), {.body = large});
  server.route(QStringLiteral("/large-chunked"), {.body = large, .chunked = true, .chunkSize = 1 << 20});
  large.clear();

  struct Case {
    QUrl url;
    DownloadError error;
    // Per-case limit of 800 ms unless a slower case sets its own.
    int timeoutMs = 800;
  };
  const Case cases[] = {
      {server.url(QStringLiteral("/never")), DownloadError::Timeout},
      {server.url(QStringLiteral("/drip")), DownloadError::Timeout},
      {server.url(QStringLiteral("/reset")), DownloadError::Network},
      // Every hop of the loop is a new connection: it has its own, longer limit.
      {server.url(QStringLiteral("/loop")), DownloadError::Redirect, 10000},
      {server.url(QStringLiteral("/large")), DownloadError::TooLarge, 20000},
      {server.url(QStringLiteral("/large-chunked")), DownloadError::TooLarge, 20000},
      {TestHttpServer::refusingUrl(), DownloadError::Network},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toString().toStdString());
    QElapsedTimer clock;
    clock.start();
    const DownloadResult result = test::fetchOnce(options(c.url, c.timeoutMs));
    EXPECT_EQ(result.error, c.error) << result.errorMessage.toStdString() << " status " << result.httpStatus << " body "
                                     << result.body.size() << " ms " << clock.elapsed();
    EXPECT_FALSE(result.errorMessage.isEmpty());
    // Each fault must end within its limit plus eight seconds of slack, so no case can hang.
    EXPECT_LT(clock.elapsed(), c.timeoutMs + 8000);
    if (c.error == DownloadError::Timeout) {
      // A timeout may not fire much before the 800 ms limit: 700 ms allows 100 ms of clock slack.
      EXPECT_GE(clock.elapsed(), 700);
    }
    if (c.error == DownloadError::TooLarge) {
      // An over-size answer hands back no partial body.
      EXPECT_TRUE(result.body.isEmpty());
    }
  }
  // The loop is followed to the limit and no further. The server closes every
  // connection after answering, and Qt re-sends a GET once when a connection
  // closes before the answer was read, so a hop may be counted twice.
  const int maxRedirects = DownloadOptions{}.maxRedirects;
  // One first request plus maxRedirects hops gives the lower bound; a repeated GET per hop at most
  // doubles it.
  EXPECT_GE(server.hits(QStringLiteral("/loop")), maxRedirects + 1);
  EXPECT_LE(server.hits(QStringLiteral("/loop")), 2 * (maxRedirects + 1));
}

// A TLS failure is reported as such, never ignored.
TEST(FeedDownloader, TlsFailureIsReported) {
  TestHttpServer plain;
  // The server sends this plain HTTP text on each connection, so an https client receives bytes
  // that are no TLS handshake.
  plain.setGreeting("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nnot tls");
  QUrl url = plain.url(QStringLiteral("/feed"));
  // Only the scheme changes; host and port stay those of the plain server.
  url.setScheme(QStringLiteral("https"));
  const DownloadResult result = test::fetchOnce(options(url, 5000));
  EXPECT_EQ(result.error, DownloadError::Tls) << result.errorMessage.toStdString();
  // Nothing read over the failed connection is returned.
  EXPECT_TRUE(result.body.isEmpty());
}

TEST(FeedDownloader, AbortEndsTheRequestOnce) {
  TestHttpServer server;
  server.route(QStringLiteral("/never"), {.stall = true});
  FeedDownloader downloader;
  int finished = 0;
  // Counts finished emissions; each must carry Aborted.
  QObject::connect(&downloader, &FeedDownloader::finished, [&](const DownloadResult& result) {
    ++finished;
    EXPECT_EQ(result.error, DownloadError::Aborted);
  });
  QSignalSpy done(&downloader, &FeedDownloader::finished);
  downloader.start(options(server.url(QStringLiteral("/never"))));
  // Aborts 100 ms after start, while /never is still stalling.
  QTimer::singleShot(100, &downloader, [&] { downloader.abort(); });
  ASSERT_TRUE(done.wait(10000));
  const DownloadResult result = downloader.result();
  EXPECT_EQ(result.error, DownloadError::Aborted);
  // finished fires exactly once, even though abort ended the request.
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(downloader.isRunning());
}

// The viewer: a time-out asks Retry/Cancel; Retry makes a fresh attempt.
// Every other failure has its one box, and the check never waits inside
// the caller: the result comes by signal.
TEST(ViewerFetch, TimeoutThenRetryThenCancel) {
  test::TempHome home;
  TestHttpServer server;
  int calls = 0;
  server.route(QStringLiteral("/feed"), {.handler = [&calls](const TestHttpServer::Request&) {
                 TestHttpServer::Response response;
                 response.body = kFeed;
                 // calls counts handler runs; only the first stalls, so a retry gets the feed.
                 response.stall = ++calls == 1;  // the first attempt never answers
                 return response;
               }});
  test::ScriptedMessages messages;
  // Each Retry/Cancel box is answered with Retry.
  messages.answerRetryCancel(true);
  CheckQueue queue;
  ViewerCheck check(
      queue, [] { return true; }, messages, QStringLiteral("Tidewell"));
  QList<bool> executing;
  QObject::connect(&check, &ViewerCheck::executingChanged, [&executing](bool on) { executing.append(on); });
  // Starts one check, waits up to ten seconds for finished and returns the FeedCheckResult from
  // the signal's first argument.
  const auto run = [&check](const FeedCheckRequest& request) {
    QSignalSpy finished(&check, &ViewerCheck::finished);
    EXPECT_TRUE(check.start(request));
    EXPECT_TRUE(finished.wait(10000));
    return finished.at(0).at(0).value<FeedCheckResult>();
  };
  FeedCheckRequest request;
  request.url = server.url(QStringLiteral("/feed")).toString();
  request.storePath = home.file(QStringLiteral("Data/feed.fdb"));
  request.debugXmlPath = home.file(QStringLiteral("Debug.xml"));
  // 500 ms makes the stalled first attempt time out quickly.
  request.timeoutMs = 500;

  FeedCheckResult result = run(request);
  // After the timeout and one retry, the second attempt's feed counts as new items.
  EXPECT_EQ(result.outcome, CheckOutcome::NewItems);
  // The second attempt's answer was read: its copy is the debug file.
  EXPECT_EQ(home.read(QStringLiteral("Debug.xml")), kFeed + '\n');
  EXPECT_EQ(calls, 2);
  // Only the one timeout box was shown; the successful attempt adds none.
  ASSERT_EQ(messages.entries().size(), 1u);
  EXPECT_EQ(messages.last().kind, test::ScriptedMessages::Kind::RetryCancel);
  EXPECT_EQ(messages.last().title, QStringLiteral("Server Timeout!"));
  EXPECT_EQ(messages.last().text,
            QStringLiteral("Server did not respond in timely manner. Application failed to fetch Feed Data!"));
  EXPECT_EQ(messages.last().icon, MessageIcon::Exclamation);
  // executingChanged goes on and off once per attempt: two attempts, two pairs.
  EXPECT_EQ(executing, (QList<bool>{true, false, true, false}));
  EXPECT_EQ(home.read(QStringLiteral("Debug.xml")), kFeed + "\n");

  // Cancel gives up and writes nothing.
  QFile::remove(request.debugXmlPath);
  // Resetting calls makes the next first attempt stall again.
  calls = 0;
  messages.clear();
  result = run(request);
  // The outcome is Timeout after one box, and no debug copy is written.
  EXPECT_EQ(result.outcome, CheckOutcome::Timeout);
  EXPECT_EQ(messages.entries().size(), 1u);
  EXPECT_FALSE(QFile::exists(request.debugXmlPath));

  // A body too large is said plainly; nothing is handed on.
  server.route(QStringLiteral("/huge"), {.body = "x", .contentLength = qint64(65) * 1024 * 1024});
  messages.clear();
  request.url = server.url(QStringLiteral("/huge")).toString();
  EXPECT_EQ(run(request).outcome, CheckOutcome::DownloadFailed);
  EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("Download Failed!")});

  // Offline, Cancel: nothing is sent and no result follows.
  messages.clear();
  // A second check on the same queue whose connectivity callback reports offline.
  ViewerCheck offline(
      queue, [] { return false; }, messages, QStringLiteral("Tidewell"));
  const int before = server.hits(QStringLiteral("/huge"));
  // start returns false at once and shows the Working Offline? box, and the /huge hit count stays
  // unchanged.
  EXPECT_FALSE(offline.start(request));
  EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("Working Offline?")});
  EXPECT_EQ(server.hits(QStringLiteral("/huge")), before);
}

}  // namespace
}  // namespace tidewell
