#pragma once

#include "support/CliRunner.h"
#include "support/TempHome.h"
#include "support/TtrssTestServer.h"
#include "sync/TtrssClient.h"

#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tidewell::test {

// Another reader of the same account (a phone): the server's JSON API under
// a User-Agent of its own, each call waited for.
class Phone {
 public:
  Phone(const QString& server, const QString& user);
  // The answer's content; a failed call fails the test and gives null.
  QJsonValue call(const QJsonObject& request);
  // Every headline of a feed (or a virtual feed: -1 starred, -4 all), page by page.
  std::vector<QJsonObject> headlines(qint64 feedId, const QString& viewMode = QStringLiteral("all_articles"));
  void mark(const QStringList& articleIds, const QString& field, bool on);  // field: "unread" or "starred"
  // The server fetches the feed now.
  void refresh(qint64 feedId);

 private:
  QNetworkAccessManager manager_;
  std::unique_ptr<TtrssClient> client_;
};

// One test's user on the shared server and one application folder.
class SyncServer : public ::testing::Test {
 protected:
  void SetUp() override;
  // The server the test uses: the run's shared one unless a test needs its own.
  virtual bool attach() { return server.attachShared(); }

  CliRun cli(const QStringList& args, const QByteArray& input = {});
  // Runs a command that must succeed; its standard output.
  QByteArray ok(const QStringList& args, const QByteArray& input = {});

  // A feed of count items with links (and so GUIDs) no other test uses,
  // published as name; the newest item first, one hour apart.
  QByteArray feed(const QString& name, int count, int firstNumber = 0);
  // Publishes the feed and subscribes it on the server as the phone, which
  // has the server fetch it; the server's feed id.
  qint64 subscribeOnServer(const QString& name, int count, qint64 categoryId = 0);
  qint64 makeCategory(const QString& title);

  // account add for this test's user, as the account "srv".
  void addAccount();
  QJsonObject sync();  // account sync srv --json, which must succeed
  // The local feed's id, from list --json, by its title.
  QString localFeed(const QString& title);
  // The items of a local feed (items FEED_ID), by link.
  QHash<QString, QJsonObject> items(const QString& feedId);
  // The server's article ids of a feed by link.
  QHash<QString, QString> articleIds(qint64 feedId);

  TempHome home;
  TtrssTestServer server;
  QString user;
  QString tag;  // in every link of this test
  std::unique_ptr<Phone> phone;
};

}  // namespace tidewell::test
