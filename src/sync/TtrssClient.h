#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tidewell {

// How the client reaches one Tiny Tiny RSS server.
struct TtrssEndpoint {
  QString server;  // the address as the user gave it (named in messages)
  QString user;
  QString password;
  // A session belongs to the User-Agent that opened it: every request sends
  // the same one.
  QByteArray userAgent = "Tidewell-Sync/1.0";
  int timeoutMs = 30000;                   // for one whole answer
  qint64 maxBodyBytes = qint64(32) << 20;  // a larger answer is not read

  // The API's address: server + "api/" unless it already ends in /api or /api/.
  QUrl apiUrl() const;
};

// Tiny Tiny RSS's JSON API (POST /api/ with a JSON body, answers
// {"seq":..,"status":0|1,"content":..}): one request at a time per call, the
// session id sent with each. An answer NOT_LOGGED_IN (the session expired or
// was dropped) signs in again once and repeats the request. Every fault
// becomes an ErrorInfo whose number is a SyncError and whose description is
// the message for the user.
class TtrssClient : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(Result<QJsonValue>)>;

  TtrssClient(QNetworkAccessManager* manager, TtrssEndpoint endpoint, QObject* parent = nullptr);
  ~TtrssClient() override;

  const TtrssEndpoint& endpoint() const { return endpoint_; }
  bool signedIn() const { return !session_.isEmpty(); }

  void login(std::function<void(Status)> done);
  // Sends request (its "op" set) with the session; done gets "content".
  void call(const QJsonObject& request, Done done);
  void logout(std::function<void(Status)> done);
  // Ends every request in flight; their done is not called.
  void abort();

 private:
  void send(const QJsonObject& request, bool mayLogInAgain, Done done);
  void post(const QJsonObject& body, std::function<void(Result<QJsonObject>)> done);
  ErrorInfo error(int code, const QString& text) const;
  ErrorInfo apiError(const QString& operation, const QJsonValue& content) const;

  QNetworkAccessManager* manager_;
  TtrssEndpoint endpoint_;
  QString session_;
  QSet<QNetworkReply*> inFlight_;
  // Each call's generation: an abort makes every answer still coming stale.
  quint64 generation_ = 0;
};

}  // namespace tidewell
