// What a user meets when the server is away or refuses: a clear message, a
// non-zero exit, and nothing lost: changes stay queued until a sync sends
// them, also when the process that made them is killed.

#include "SyncServerFixture.h"

#include "support/TestHttpServer.h"
#include "sync/AccountsFile.h"
#include "sync/SyncFiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace tidewell::test {
namespace {

QString link(const QString& tag, const QString& name, int n) {
  return QStringLiteral("http://example.invalid/%1/%2/%3").arg(tag, name).arg(n);
}

// The shared server fixture with helpers for the fault cases: moving the account's address,
// reading its queue length and running a sync whose failure is expected.
class SyncFaults : public SyncServer {
 protected:
  // Points the account at another address, as a server that moved or went away.
  void setAccountUrl(const QString& url) {
    // An ASSERT failing in this void helper ends only the helper, not the calling test. The change
    // is written through AccountsFile::update on the first account, which the fixture's addAccount
    // made.
    ASSERT_TRUE(AccountsFile(home.paths())
                    .update([&](std::vector<Account>& accounts) {
                      accounts.front().url = url;
                      return true;
                    })
                    .ok());
  }
  // The number of changes still waiting to be sent, as account list --json reports it for the
  // first account; 0 if the field is absent.
  int queued() {
    const QJsonObject list =
        QJsonDocument::fromJson(ok({QStringLiteral("account"), QStringLiteral("list"), QStringLiteral("--json")}))
            .object();
    return list.value(QLatin1String("accounts")).toArray().at(0)[QLatin1String("queued")].toInt();
  }
  // Goes through cli() rather than ok() so that a failing sync leaves its exit code and standard
  // error to the test instead of failing the test by itself.
  CliRun syncRun() { return cli({QStringLiteral("account"), QStringLiteral("sync"), QStringLiteral("srv")}); }
  // Whether the phone sees the article with this link as unread; only the first headline with that
  // link counts, and a missing article fails the test and gives false.
  bool unreadOnServer(qint64 remote, const QString& url) {
    for (const QJsonObject& h : phone->headlines(remote)) {
      if (h[QLatin1String("link")].toString() == url) return h[QLatin1String("unread")].toBool();
    }
    ADD_FAILURE() << "no article " << url.toStdString();
    return false;
  }
};

// A first sync makes the local feed; the mark-read is then queued while the account points at a
// refusing address, so the sync fails with exit code 1 and the server still shows the item unread.
// Once the real address is back, the next sync sends exactly that one read and the queue is empty.
TEST_F(SyncFaults, AChangeMadeWhileTheServerIsAwayIsSentByTheNextSync) {
  const qint64 remote = subscribeOnServer(QStringLiteral("Fog"), 3);
  addAccount();
  sync();
  const QString feed = localFeed(QStringLiteral("Fog"));
  const QString item = items(feed).value(link(tag, "Fog", 1)).value(QLatin1String("id")).toString();

  setAccountUrl(TestHttpServer::refusingUrl().toString());
  ok({QStringLiteral("mark-read"), feed, item});
  const CliRun away = syncRun();
  EXPECT_EQ(away.exitCode, 1);
  EXPECT_TRUE(away.err.contains("cannot be reached")) << away.err.toStdString();
  EXPECT_EQ(queued(), 1);
  EXPECT_TRUE(unreadOnServer(remote, link(tag, "Fog", 1)));

  setAccountUrl(server.url());
  const QJsonObject report = sync();
  EXPECT_EQ(report.value(QLatin1String("sent")).toObject().value(QLatin1String("read")).toInt(), 1);
  EXPECT_EQ(queued(), 0);
  EXPECT_FALSE(unreadOnServer(remote, link(tag, "Fog", 1)));
}

// The writer records the change and updates the store, then prints "queued". The loop also quits
// if the writer ends, so an early exit does not hang the test, and the ASSERT on the line then
// fails it.
TEST_F(SyncFaults, AChangeSurvivesItsProcessBeingKilledBeforeItIsSent) {
  const qint64 remote = subscribeOnServer(QStringLiteral("Gale"), 3);
  addAccount();
  sync();
  const QString feed = localFeed(QStringLiteral("Gale"));
  const QString item = items(feed).value(link(tag, "Gale", 2)).value(QLatin1String("id")).toString();

  // The writer records the change, says so and waits to be killed.
  QProcess writer;
  writer.start(TempHome::binDir() + QStringLiteral("/sync_change_writer"), {home.path(), feed, item});
  QEventLoop loop;
  QObject::connect(&writer, &QProcess::readyReadStandardOutput, &loop, [&] {
    if (writer.canReadLine()) loop.quit();
  });
  QObject::connect(&writer, &QProcess::finished, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_EQ(writer.readLine().trimmed(), "queued");
  writer.kill();  // SIGKILL: no destructor, no flush at exit
  writer.waitForFinished(-1);
  EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

  // The change was never sent, so it must still be in the queue; sync sends it, and the local
  // status "1" shows that the writer's store update also survived.
  EXPECT_EQ(queued(), 1);
  EXPECT_EQ(sync().value(QLatin1String("sent")).toObject().value(QLatin1String("read")).toInt(), 1);
  EXPECT_FALSE(unreadOnServer(remote, link(tag, "Gale", 2)));
  EXPECT_EQ(items(feed).value(link(tag, "Gale", 2)).value(QLatin1String("status")).toString(), "1");
}

// A wrong password given at account add ends with exit 1 and the server's message, and no account
// is stored: either no accounts.xml or one without an account element.
TEST_F(SyncFaults, AWrongPasswordIsRefusedWithItsMessageAndKeepsTheQueue) {
  const CliRun refused = cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("ttrss"), server.url(),
                              QStringLiteral("--user"), user, QStringLiteral("--password-stdin")},
                             "not the password\n");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains("refused the user name or the password")) << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("accounts.xml"))) &&
               home.read(QStringLiteral("accounts.xml")).contains("<account "));

  subscribeOnServer(QStringLiteral("Swell"), 2);
  addAccount();
  sync();
  const QString feed = localFeed(QStringLiteral("Swell"));
  // Stars one stored item (the hash decides which) so that exactly one change is queued before the
  // server stops accepting the password.
  ok({QStringLiteral("star"), feed, items(feed).begin()->value(QLatin1String("id")).toString()});
  // The password changed on the server since.
  server.sql(QStringLiteral("UPDATE ttrss_users SET pwd_hash = 'SHA1:0', salt = '' WHERE login = '%1'").arg(user));
  // Once the server's password record has changed, the sync fails with both the general and the
  // specific message, and the queued star is kept for a later sync.
  const CliRun run = syncRun();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("Sync failed!")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("refused the user name or the password")) << run.err.toStdString();
  EXPECT_EQ(queued(), 1);
}

// With API access off the message tells the user where to turn it on; once access is back, the
// same account syncs both items.
TEST_F(SyncFaults, APIAccessSwitchedOffSaysWhereToSwitchItOn) {
  subscribeOnServer(QStringLiteral("Ebb"), 2);
  addAccount();
  ASSERT_TRUE(server.setApiAccess(user, false));
  const CliRun run = syncRun();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("does not allow API access")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("\"Enable API\"")) << run.err.toStdString();
  ASSERT_TRUE(server.setApiAccess(user, true));
  EXPECT_EQ(sync().value(QLatin1String("new_items")).toInt(), 2);
}

}  // namespace
}  // namespace tidewell::test
