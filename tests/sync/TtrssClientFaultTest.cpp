// Every way an answer can fail reaches the caller as one error with a message
// (and the right SyncError), never a hang or a half-read answer: faults a real
// Tiny Tiny RSS server does not make on demand, from the test HTTP server.

#include "support/TestHttpServer.h"
#include "sync/SyncError.h"
#include "sync/TtrssBackend.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace tidewell::test {
namespace {

// 1 << 20 bytes is the 1 MiB the "huge" case expects in its message, and the 500 ms timeout keeps
// the "silent" case short.
TtrssEndpoint endpoint(const QUrl& server) {
  TtrssEndpoint e;
  e.server = server.toString();
  e.user = QStringLiteral("ann");
  e.password = QStringLiteral("pw");
  e.timeoutMs = 500;
  e.maxBodyBytes = 1 << 20;
  return e;
}

// Signs in and asks for the feed tree, as a sync starts.
ErrorInfo signInAndReadTree(TtrssBackend& backend) {
  QEventLoop loop;
  ErrorInfo error;
  // fetchTree runs only after a successful sign-in; either failure stores its error and quits the
  // loop. On success the error keeps its default number, 0.
  backend.signIn([&](Status signedIn) {
    if (!signedIn) {
      error = signedIn.error();
      return loop.quit();
    }
    backend.fetchTree([&](Result<RemoteTree> tree) {
      if (!tree) error = tree.error();
      loop.quit();
    });
  });
  loop.exec();
  return error;
}

QByteArray json(const char* text) { return QByteArray(text); }

TEST(TtrssClientFaults, EachFaultIsOneErrorWithItsMessage) {
  // Each case pairs one answer for /api/ with the SyncError expected and a piece of text its
  // message must contain.
  struct Case {
    const char* name;
    TestHttpServer::Response response;
    SyncError expected;
    const char* inMessage;
  };
  // A valid login answer, reused by the last case so that sign-in succeeds and the tree request is
  // the one that fails.
  const QByteArray ok = json(R"({"seq":0,"status":0,"content":{"session_id":"s1","api_level":15}})");
  const Case cases[] = {
      {"not JSON",
       {.body = "<html><body>It works!</body></html>", .contentType = "text/html"},
       SyncError::NotJson,
       "Tiny Tiny RSS server"},
      {"HTTP error", {.status = 500, .body = "oops"}, SyncError::HttpStatus, "HTTP status 500"},
      {"no status", {.body = json(R"({"seq":0,"content":{}})")}, SyncError::BadAnswer, "login"},
      {"huge", {.streamBytes = qint64(8) << 20}, SyncError::TooLarge, "1 MiB"},
      {"silent", {.stall = true}, SyncError::TimedOut, "within 1 s"},
      {"wrong password",
       {.body = json(R"({"seq":0,"status":1,"content":{"error":"LOGIN_ERROR"}})")},
       SyncError::LoginRefused,
       "user name or the password"},
      {"API off",
       {.body = json(R"({"seq":0,"status":"1","content":{"error":"API_DISABLED"}})")},
       SyncError::ApiDisabled,
       "\"Enable API\""},
      {"tree not a list",
       {.handler =
            [ok, calls = std::make_shared<int>(0)](const TestHttpServer::Request&) {
              // The counter lives in a shared_ptr so it survives copies of the handler. The first
              // call gets the login answer; later calls get an error object whose content is no
              // list, so the failure comes from getCategories.
              return TestHttpServer::Response{
                  .body = (*calls)++ == 0 ? ok : json(R"({"seq":0,"status":0,"content":{"error":"x"}})")};
            }},
       SyncError::BadAnswer,
       "getCategories"},
  };
  QNetworkAccessManager manager;
  // Each case gets a fresh server so no route or counter carries over; the network manager is
  // shared.
  for (const Case& c : cases) {
    TestHttpServer server;
    server.route(QStringLiteral("/api/"), c.response);
    TtrssBackend backend(&manager, endpoint(server.url(QStringLiteral("/"))));
    const ErrorInfo error = signInAndReadTree(backend);
    // The error number is compared with the enum value cast to int; the case name and message are
    // printed on mismatch.
    EXPECT_EQ(error.number, static_cast<int>(c.expected)) << c.name << ": " << error.description.toStdString();
    EXPECT_TRUE(error.description.contains(QString::fromUtf8(c.inMessage)))
        << c.name << ": " << error.description.toStdString();
  }

  // A refused connection is a separate failure, expected as Unreachable.
  TtrssBackend nowhere(&manager, endpoint(TestHttpServer::refusingUrl()));
  EXPECT_EQ(signInAndReadTree(nowhere).number, static_cast<int>(SyncError::Unreachable));
}

TEST(TtrssClientFaults, AnExpiredSessionSignsInOnceMoreAndRepeatsTheRequest) {
  // Answers in order: sign-in, NOT_LOGGED_IN, sign-in, the categories, the feeds.
  const QList<QByteArray> answers = {
      R"({"status":0,"content":{"session_id":"s1"}})",
      R"({"seq":-1,"status":1,"content":{"error":"NOT_LOGGED_IN"}})",
      R"({"status":0,"content":{"session_id":"s2"}})",
      R"({"status":0,"content":[{"id":"4","title":"News"},{"id":-1,"title":"Special"}]})",
      R"({"status":0,"content":[{"id":"7","title":"Coast","cat_id":"4","feed_url":"http://0.0.0.0/c.xml"}]})",
      // A second expiry right after the new sign-in is not tried again.
      R"({"status":0,"content":{"session_id":"s3"}})",
      R"({"seq":-1,"status":1,"content":{"error":"NOT_LOGGED_IN"}})",
      R"({"status":0,"content":{"session_id":"s4"}})",
      R"({"seq":-1,"status":1,"content":{"error":"NOT_LOGGED_IN"}})",
  };
  TestHttpServer server;
  // The shared counter lets the test read how many requests the copied handler answered.
  auto next = std::make_shared<int>(0);
  server.route(QStringLiteral("/api/"), {.handler = [answers, next](const TestHttpServer::Request&) {
                 // Past the end of the list, value() gives an empty body.
                 return TestHttpServer::Response{.body = answers.value((*next)++)};
               }});
  QNetworkAccessManager manager;
  TtrssBackend backend(&manager, endpoint(server.url(QStringLiteral("/"))));
  // First sync: sign-in, expiry, new sign-in, categories and feeds take five requests and end
  // without error.
  EXPECT_EQ(signInAndReadTree(backend).number, 0);
  EXPECT_EQ(*next, 5);
  // Second sync: sign-in, expiry, new sign-in and a second expiry take four more requests, nine in
  // all, and end as SessionLost instead of another retry.
  EXPECT_EQ(signInAndReadTree(backend).number, static_cast<int>(SyncError::SessionLost));
  EXPECT_EQ(*next, 9);
}

// 450 new articles, read 200 a page. In the order first asked for, the
// server's pages overlap (its order has no tie-breaker): the second page
// repeats article 200 and so leaves out article 400. The list is read again
// in another order, which the server answers whole.
TEST(TtrssPaging, AListWhosePagesRepeatAnArticleIsReadAgainInAnotherOrder) {
  static constexpr int kTotal = 450;
  TestHttpServer server;
  QStringList orders;
  server.route(
      QStringLiteral("/api/"), {.handler = [&orders](const TestHttpServer::Request& request) {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        if (call.value(QLatin1String("op")).toString() == QLatin1String("login")) {
          return TestHttpServer::Response{.body = R"({"status":0,"content":{"session_id":"s"}})"};
        }
        const int skip = call.value(QLatin1String("skip")).toInt();
        const QString order = call.value(QLatin1String("order_by")).toString();
        // An order is recorded only for a request with skip 0, so each reading of the list adds
        // one entry.
        if (skip == 0) orders << order;
        QJsonArray page;
        // Each page holds positions skip+1 up to skip+200, capped at 450: the third page holds 401
        // to 450.
        for (int n = skip + 1; n <= std::min(skip + 200, kTotal); ++n) {
          // Under date_reverse, positions 200 to 399 get the id one lower: page one ends 199, 199
          // and page two runs 200 to 398, then 400, so 399 never arrives. Any other order gives
          // each position its own number as id.
          const int id = order == QLatin1String("date_reverse") && n >= 200 && n < 400 ? n - 1 : n;
          page.append(QJsonObject{{"id", QString::number(id)}, {"feed_id", "3"}, {"title", "a"}});
        }
        return TestHttpServer::Response{.body = QJsonDocument(QJsonObject{{"status", 0}, {"content", page}}).toJson()};
      }});
  QNetworkAccessManager manager;
  TtrssBackend backend(&manager, endpoint(server.url(QStringLiteral("/"))));
  QEventLoop loop;
  // Starts as an empty successful batch, replaced by whatever the callback delivers.
  Result<ArticleBatch> batch = ArticleBatch{};
  // The sign-in status is ignored, since this server accepts every login.
  backend.signIn([&](Status) {
    backend.fetchNewArticles(QString(), [&](Result<ArticleBatch> result) {
      batch = std::move(result);
      loop.quit();
    });
  });
  loop.exec();
  ASSERT_TRUE(batch.ok()) << batch.error().description.toStdString();
  QSet<QString> ids;
  for (const RemoteArticle& article : batch.value().articles) ids.insert(article.id);
  // 450 distinct ids and 450 articles together show nothing was repeated or left out.
  EXPECT_EQ(ids.size(), kTotal);
  EXPECT_EQ(batch.value().articles.size(), static_cast<size_t>(kTotal));
  // The cursor comes back as "450", the largest id and the last one read.
  EXPECT_EQ(batch.value().cursor, "450");
  // The first reading asked for date_reverse and the second asked with an empty order_by.
  EXPECT_EQ(orders, (QStringList{"date_reverse", ""}));
}

}  // namespace
}  // namespace tidewell::test
