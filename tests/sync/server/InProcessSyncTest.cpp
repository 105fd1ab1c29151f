// The sync engine driven in this process, where a test can act between its
// steps: the server drops the session mid-sync, the server stops mid-sync.

#include "SyncServerFixture.h"

#include "sync/AccountChanges.h"
#include "sync/AccountPasswords.h"
#include "sync/AccountSync.h"
#include "sync/AccountsFile.h"
#include "sync/ChangeJournal.h"
#include "sync/SyncBackends.h"
#include "sync/SyncError.h"
#include "sync/SyncFiles.h"
#include "sync/SyncState.h"

#include <QEventLoop>
#include <QTemporaryDir>

namespace tidewell::test {
namespace {

// Runs one sync of the home's only account; step() is called on each
// progress report before the step runs.
SyncReport runSync(const TempHome& home, const std::function<void(const QString&)>& step) {
  const Account account = AccountsFile(home.paths()).load().value().front();
  QNetworkAccessManager manager;
  std::unique_ptr<SyncBackend> backend =
      SyncBackends::create(account, AccountPasswords(home.paths(), nullptr).read(account), &manager);
  AccountSync sync(home.paths(), account.id, *backend);
  SyncReport report;
  QEventLoop loop;
  QObject::connect(&sync, &AccountSync::progress, &sync, step);
  QObject::connect(&sync, &AccountSync::finished, &loop, [&](const SyncReport& r) {
    report = r;
    loop.quit();
  });
  sync.start();
  loop.exec();
  return report;
}

class InProcessSync : public SyncServer {
 protected:
  QString sessionsOf(const QString& login) {
    return server
        .sql(QStringLiteral("SELECT count(*) FROM ttrss_sessions WHERE convert_from(decode(data, 'base64'), 'UTF8') "
                            "LIKE '%uid|i:' || (SELECT id FROM ttrss_users WHERE login = '%1') || ';%'")
                 .arg(login))
        .trimmed();
  }
};

TEST_F(InProcessSync, ASessionTheServerDropsMidSyncIsOpenedAgain) {
  subscribeOnServer(QStringLiteral("Current"), 3);
  addAccount();
  QString before;
  QString after;
  const SyncReport report = runSync(home, [&](const QString& step) {
    if (step != QLatin1String("Reading feeds")) return;
    before = sessionsOf(user);
    ASSERT_TRUE(server.expireSessions(user)) << server.error().toStdString();
    after = sessionsOf(user);
  });
  // The sync's session (and the phone's) were there, and then none.
  EXPECT_NE(before, "0");
  EXPECT_EQ(after, "0");
  ASSERT_TRUE(report.ok()) << report.error.description.toStdString();
  EXPECT_EQ(report.newItems, 3);
  EXPECT_EQ(items(localFeed(QStringLiteral("Current"))).size(), 3);
}

// A server of the test's own, since the test stops it.
class StoppingServer : public InProcessSync {
 protected:
  bool attach() override { return server.start(folder.path()); }
  // Stopped before its folder goes, whatever the test did.
  void TearDown() override { server.stop(); }
  QTemporaryDir folder;
};

TEST_F(StoppingServer, TheServerStoppingMidSyncLosesNothing) {
  subscribeOnServer(QStringLiteral("Reef"), 250);
  addAccount();
  ASSERT_TRUE(runSync(home, [](const QString&) {}).ok());
  const QString feed = localFeed(QStringLiteral("Reef"));
  const QString item = items(feed)
                           .value(QStringLiteral("http://example.invalid/%1/Reef/9").arg(tag))
                           .value(QLatin1String("id"))
                           .toString();
  ok({QStringLiteral("star"), feed, item});
  const QByteArray storeBefore = home.read(QStringLiteral("Data/") + feed + QStringLiteral(".fdb"));

  // The server goes just as the queued change is about to be sent.
  const SyncReport report = runSync(home, [&](const QString& step) {
    if (step == QLatin1String("Sending changes")) {
      ASSERT_TRUE(server.stop()) << server.error().toStdString();
    }
  });
  EXPECT_FALSE(report.ok());
  EXPECT_EQ(report.error.number, static_cast<int>(SyncError::Unreachable));
  EXPECT_TRUE(report.error.description.contains(QStringLiteral("cannot be reached")))
      << report.error.description.toStdString();
  // The change is still queued, the items and the state are whole.
  const Account account = AccountsFile(home.paths()).load().value().front();
  EXPECT_EQ(ChangeJournal(SyncFiles::journalFile(home.paths(), account.id)).read().value().size(), 1u);
  EXPECT_EQ(home.read(QStringLiteral("Data/") + feed + QStringLiteral(".fdb")), storeBefore);
  EXPECT_EQ(SyncState::load(SyncFiles::stateFile(home.paths(), account.id)).value().articles.size(), 250);
  EXPECT_EQ(items(feed).size(), 250);
}

}  // namespace
}  // namespace tidewell::test
