#include "feeds/CheckQueue.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tidewell {
namespace {

const QByteArray kFeed =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title><item><title>A</title>"
    "<link>http://example.org/a</link><pubDate>Mon, 02 Feb 2026 09:00:00 GMT</pubDate></item></channel></rss>";

// A server that answers 429 asks for a pause: a pause the queue can wait out
// is waited out, for every check of that host, and the check is asked once
// more; one it cannot (none given, or too long) is reported, not hammered.
TEST(CheckQueue, AServerThatAsksForAPauseGetsIt) {
  struct Case {
    const char* retryAfter;  // "" sends none
    int requests;            // of the busy feed
    CheckOutcome outcome;
  };
  for (const Case& c : {Case{"1", 2, CheckOutcome::NewItems}, Case{"", 1, CheckOutcome::DownloadFailed},
                        Case{"3600", 1, CheckOutcome::DownloadFailed}}) {
    SCOPED_TRACE(c.retryAfter);
    test::TempHome home;
    test::TestHttpServer server;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> busyAt;
    std::optional<qint64> otherAt;
    server.route(QStringLiteral("/busy"), {.handler = [&](const test::TestHttpServer::Request&) {
                   busyAt.push_back(clock.elapsed());
                   test::TestHttpServer::Response response;
                   response.body = kFeed;
                   if (busyAt.size() == 1) {
                     response.status = 429;
                     response.body = "slow down";
                     if (*c.retryAfter != 0)
                       response.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray(c.retryAfter)));
                   }
                   return response;
                 }});
    server.route(QStringLiteral("/other"), {.handler = [&](const test::TestHttpServer::Request&) {
                   otherAt = clock.elapsed();
                   test::TestHttpServer::Response response;
                   response.body = kFeed;
                   return response;
                 }});
    CheckQueue queue;
    queue.setConnectivityTest([] { return true; });
    // One connection to the host: the other check waits for the busy one's
    // answer, and then for the pause it asked for.
    queue.setPerHostLimit(1);
    QHash<QString, FeedCheckResult> results;
    QObject context;
    const auto submit = [&](const QString& path) {
      FeedCheckRequest request;
      request.url = server.url(path).toString();
      request.storePath = home.file(QStringLiteral("Data") + path + QStringLiteral(".fdb"));
      request.timeoutMs = 5000;
      queue.submit(request, CheckQueue::Priority::Background, &context,
                   [&results, path](const FeedCheckResult& result) { results.insert(path, result); });
    };
    submit(QStringLiteral("/busy"));
    submit(QStringLiteral("/other"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 10000));

    EXPECT_EQ(static_cast<int>(busyAt.size()), c.requests);
    const FeedCheckResult busy = results.value(QStringLiteral("/busy"));
    EXPECT_EQ(busy.outcome, c.outcome);
    if (c.outcome == CheckOutcome::DownloadFailed) {
      EXPECT_EQ(busy.download.httpStatus, 429);
    }
    ASSERT_TRUE(otherAt.has_value());
    if (c.requests == 2) {
      EXPECT_GE(busyAt[1] - busyAt[0], 900);
      EXPECT_GE(*otherAt - busyAt[0], 900);
    }
  }
}

}  // namespace
}  // namespace tidewell
