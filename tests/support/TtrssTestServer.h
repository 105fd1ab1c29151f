#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tidewell::test {

// A real Tiny Tiny RSS server on 127.0.0.1 (scripts/ttrss-server): the one the
// test run's fixture started (TIDEWELL_TTRSS_DIR, by default the build's
// ttrss-server folder), or a private one a test
// starts and stops itself. Each test works as a user of its own, with feeds
// of its own (fresh names and GUIDs), so tests can share the server.
class TtrssTestServer {
 public:
  TtrssTestServer() = default;
  ~TtrssTestServer();
  TtrssTestServer(const TtrssTestServer&) = delete;
  TtrssTestServer& operator=(const TtrssTestServer&) = delete;

  // The run's server; false (with error()) when none is running.
  bool attachShared();
  // A server of the test's own in folder; the destructor stops it.
  bool start(const QString& folder);
  bool stop();

  QString url() const;                         // "http://127.0.0.1:PORT/"
  QString feedUrl(const QString& name) const;  // what the server subscribes: "http://0.0.0.0/NAME"
  // Puts a feed where the server's proxy serves it (replaced whole).
  bool writeFeed(const QString& name, const QByteArray& body) const;

  // A new user with a fresh name; the password is passwordOf(login).
  QString addUser(bool apiAccess = true);
  static QString passwordOf(const QString& login) { return QStringLiteral("pw-") + login; }
  bool setApiAccess(const QString& login, bool on);
  // Forgets the user's sessions, as an expiry does.
  bool expireSessions(const QString& login);
  // One SQL statement; its rows, tab-separated, one a line.
  QString sql(const QString& statement);

  const QString& error() const { return error_; }

 private:
  bool run(const QStringList& arguments, QString* out = nullptr);
  bool readState();

  QString folder_;
  QJsonObject state_;
  bool owned_ = false;
  QString error_;
};

}  // namespace tidewell::test
