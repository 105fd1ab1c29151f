/*
 * Talks to a Tiny Tiny RSS server's JSON API over HTTP POST and turns every answer into either a
 * value or an ErrorInfo. post is the one network path: it sends a body, watches the reply against
 * a time limit and a size cap, and checks the transport, the HTTP status and the JSON before
 * handing on the object. login and send build on it by reading the API's status and content. send
 * adds the stored session id and, on NOT_LOGGED_IN, signs in once and repeats the request.
 * session_ is shared by login, send and logout, and abort with generation_ cuts off every pending
 * answer.
 */
#include "sync/TtrssClient.h"

#include "sync/SyncError.h"
#include "sync/SyncTexts.h"
#include "sync/TtrssJson.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <utility>

namespace tidewell {

QUrl TtrssEndpoint::apiUrl() const {
  QUrl url(server.trimmed());
  QString path = url.path();
  if (path.endsWith(QLatin1String("/api"))) return url.resolved(QUrl(QStringLiteral("api/")));
  if (path.endsWith(QLatin1String("/api/"))) return url;
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  url.setPath(path + QStringLiteral("api/"));
  return url;
}

TtrssClient::TtrssClient(QNetworkAccessManager* manager, TtrssEndpoint endpoint, QObject* parent)
    : QObject(parent), manager_(manager), endpoint_(std::move(endpoint)) {}

TtrssClient::~TtrssClient() { abort(); }

ErrorInfo TtrssClient::error(int code, const QString& text) const { return {code, endpoint_.server, text}; }

// The three codes the sync reacts to get their own SyncError numbers. Any other code, or none
// (shown as "?"), becomes Refused and names the operation.
ErrorInfo TtrssClient::apiError(const QString& operation, const QJsonValue& content) const {
  const QString code = TtrssJson::text(content.toObject().value(QLatin1String("error")));
  if (code == QLatin1String("LOGIN_ERROR")) {
    return error(static_cast<int>(SyncError::LoginRefused), sync_text::loginError(endpoint_.server));
  }
  if (code == QLatin1String("API_DISABLED")) {
    return error(static_cast<int>(SyncError::ApiDisabled), sync_text::apiDisabled(endpoint_.server, endpoint_.user));
  }
  if (code == QLatin1String("NOT_LOGGED_IN")) {
    return error(static_cast<int>(SyncError::SessionLost), sync_text::sessionLost(endpoint_.server));
  }
  return error(static_cast<int>(SyncError::Refused),
               sync_text::refused(endpoint_.server, operation, code.isEmpty() ? QStringLiteral("?") : code));
}

void TtrssClient::login(std::function<void(Status)> done) {
  const QJsonObject body{{QStringLiteral("op"), QStringLiteral("login")},
                         {QStringLiteral("user"), endpoint_.user},
                         {QStringLiteral("password"), endpoint_.password}};
  post(body, [this, done = std::move(done)](Result<QJsonObject> answer) {
    if (!answer) return done(Status::failure(answer.error()));
    if (!answer.value().contains(QLatin1String("status"))) {
      return done(Status::failure(error(static_cast<int>(SyncError::BadAnswer),
                                        sync_text::badAnswer(endpoint_.server, QStringLiteral("login")))));
    }
    const QJsonValue content = answer.value().value(QLatin1String("content"));
    // Only a status that reads as 0 is success: a value that is not a whole number falls back to 1
    // and so fails.
    if (TtrssJson::integer(answer.value().value(QLatin1String("status")), 1) != 0) {
      return done(Status::failure(apiError(QStringLiteral("login"), content)));
    }
    const QString session = TtrssJson::text(content.toObject().value(QLatin1String("session_id")));
    if (session.isEmpty()) {
      return done(Status::failure(error(static_cast<int>(SyncError::BadAnswer),
                                        sync_text::badAnswer(endpoint_.server, QStringLiteral("login")))));
    }
    session_ = session;
    done(Status::success());
  });
}

void TtrssClient::call(const QJsonObject& request, Done done) { send(request, true, std::move(done)); }

void TtrssClient::send(const QJsonObject& request, bool mayLogInAgain, Done done) {
  // The sid goes into a copy so that request itself stays without one; a retry after signing in
  // again then inserts the new session, not the stale one.
  QJsonObject body = request;
  body.insert(QStringLiteral("sid"), session_);
  const QString operation = request.value(QLatin1String("op")).toString();
  post(body, [this, request, mayLogInAgain, operation, done = std::move(done)](Result<QJsonObject> answer) mutable {
    if (!answer) return done(Result<QJsonValue>::failure(answer.error()));
    if (!answer.value().contains(QLatin1String("status"))) {
      return done(Result<QJsonValue>::failure(
          error(static_cast<int>(SyncError::BadAnswer), sync_text::badAnswer(endpoint_.server, operation))));
    }
    const QJsonValue content = answer.value().value(QLatin1String("content"));
    if (TtrssJson::integer(answer.value().value(QLatin1String("status")), 1) == 0) return done(content);
    const QString code = TtrssJson::text(content.toObject().value(QLatin1String("error")));
    if (code == QLatin1String("NOT_LOGGED_IN") && mayLogInAgain) {
      // The session expired or the server dropped it: one new sign-in, then
      // the same request once more.
      session_.clear();
      // The retry passes mayLogInAgain false, so a second NOT_LOGGED_IN ends in a SessionLost
      // error rather than another sign-in. A failed sign-in hands its own error to done.
      login([this, request, done = std::move(done)](Status signedIn) mutable {
        if (!signedIn) return done(Result<QJsonValue>::failure(signedIn.error()));
        send(request, false, std::move(done));
      });
      return;
    }
    done(Result<QJsonValue>::failure(apiError(operation, content)));
  });
}

void TtrssClient::logout(std::function<void(Status)> done) {
  // With no session there is nothing to end. done is still called later from the event loop, as it
  // would be after a network answer, and never before logout returns.
  if (session_.isEmpty()) {
    QTimer::singleShot(0, this, [done = std::move(done)] { done(Status::success()); });
    return;
  }
  QJsonObject body{{QStringLiteral("op"), QStringLiteral("logout")}, {QStringLiteral("sid"), session_}};
  // The session is dropped before the answer comes, so signedIn() is false at once. Any answer
  // that parses as a JSON object counts as success, whatever its status field says.
  session_.clear();
  post(body, [done = std::move(done)](Result<QJsonObject> answer) {
    done(answer ? Status::success() : Status::failure(answer.error()));
  });
}

void TtrssClient::abort() {
  ++generation_;
  // The set is taken out whole first. Each reply is disconnected from this client before it is
  // aborted, so its finished handler does not run, and it is deleted later by the event loop.
  const QSet<QNetworkReply*> replies = std::exchange(inFlight_, {});
  for (QNetworkReply* reply : replies) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

void TtrssClient::post(const QJsonObject& body, std::function<void(Result<QJsonObject>)> done) {
  QNetworkRequest request(endpoint_.apiUrl());
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setHeader(QNetworkRequest::UserAgentHeader, endpoint_.userAgent);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = manager_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
  inFlight_.insert(reply);

  // Shared by the timer, the size checks and the finished handler: abort() alone leaves an error
  // that does not say why, so these flags record which limit caused it.
  struct Watch {
    bool timedOut = false;
    bool tooLarge = false;
  };
  auto watch = std::make_shared<Watch>();
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, reply, [reply, watch] {
    watch->timedOut = true;
    reply->abort();
  });
  timer->start(endpoint_.timeoutMs);
  const qint64 cap = endpoint_.maxBodyBytes;
  // Aborts only once, when the byte count passes cap. With the default 32 << 20 cap, a declared
  // Content-Length of 40 MiB stops the reply as soon as its headers arrive. A body with no
  // declared length is stopped by downloadProgress.
  auto checkSize = [reply, watch, cap](qint64 received) {
    if (received > cap && !watch->tooLarge) {
      watch->tooLarge = true;
      reply->abort();
    }
  };
  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, checkSize] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) checkSize(length.toLongLong());
  });
  connect(reply, &QNetworkReply::downloadProgress, reply,
          [checkSize](qint64 received, qint64) { checkSize(received); });

  const quint64 generation = generation_;
  connect(reply, &QNetworkReply::finished, this, [this, reply, watch, generation, done = std::move(done)] {
    inFlight_.remove(reply);
    reply->deleteLater();
    if (generation != generation_) return;
    const QString& server = endpoint_.server;
    // The size and time flags are checked first, because the abort they caused also leaves a
    // network error. Messages round the limits: 32 << 20 bytes shift down to 32, and a timeout of
    // 1500 ms becomes (1500 + 999) / 1000 = 2 seconds.
    if (watch->tooLarge) {
      return done(Result<QJsonObject>::failure(error(static_cast<int>(SyncError::TooLarge),
                                                     sync_text::tooLarge(server, int(endpoint_.maxBodyBytes >> 20)))));
    }
    if (watch->timedOut) {
      return done(Result<QJsonObject>::failure(error(static_cast<int>(SyncError::TimedOut),
                                                     sync_text::timedOut(server, (endpoint_.timeoutMs + 999) / 1000))));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
      return done(Result<QJsonObject>::failure(
          error(static_cast<int>(SyncError::Unreachable), sync_text::unreachable(server, reply->errorString()))));
    }
    if (status.toInt() != 200) {
      return done(Result<QJsonObject>::failure(
          error(static_cast<int>(SyncError::HttpStatus), sync_text::httpError(server, status.toInt()))));
    }
    if (reply->error() != QNetworkReply::NoError) {
      return done(Result<QJsonObject>::failure(
          error(static_cast<int>(SyncError::Unreachable), sync_text::unreachable(server, reply->errorString()))));
    }
    const QByteArray bytes = reply->readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
      return done(
          Result<QJsonObject>::failure(error(static_cast<int>(SyncError::NotJson), sync_text::notJson(server))));
    }
    done(document.object());
  });
}

}  // namespace tidewell
