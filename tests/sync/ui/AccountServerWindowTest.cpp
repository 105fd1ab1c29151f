#include "app/AppContext.h"
#include "app/ui/frmMain.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeds/ui/frmViewFeed.h"
#include "support/CliRunner.h"
#include "support/FeedBuilder.h"
#include "support/TtrssTestServer.h"
#include "support/ui/MainWindowHarness.h"
#include "sync/ChangeJournal.h"
#include "sync/SyncFiles.h"

#include <QDateTime>
#include <QTreeWidget>
#include <QUuid>
#include <QtTest>

using namespace tidewell;

namespace {

const QString kLocal = QStringLiteral("66666666-0000-0000-0000-000000000001");

// The main window over one local feed, and a user of its own on the run's
// Tiny Tiny RSS server whose feeds the test publishes.
struct Harness : test::MainWindowHarness {
  Harness()
      : MainWindowHarness({{QStringLiteral("News"), QStringLiteral("Gazette"), kLocal,
                            QStringLiteral("http://127.0.0.1:1/gazette.xml")}}) {}

  bool attach() {
    if (!server.attachShared()) return false;
    user = server.addUser();
    tag = QUuid::createUuid().toString(QUuid::Id128);
    return !user.isEmpty();
  }
  QByteArray cli(const QStringList& args, const QByteArray& input = {}) {
    const test::CliRun run = test::runCli(QStringList{QStringLiteral("--home"), home.path()} + args, input);
    if (run.exitCode != 0) qWarning("%s: %s", qPrintable(args.join(QLatin1Char(' '))), run.err.constData());
    return run.exitCode == 0 ? run.out : QByteArray();
  }
  // count articles with links no other test uses, the newest first.
  QByteArray feed(const QString& name, int count) const {
    QList<QByteArray> entries;
    const QDateTime newest = QDateTime(QDate(2026, 11, 30), QTime(12, 0), Qt::UTC);
    for (int i = count - 1; i >= 0; --i) {
      entries << test::rssItem(QStringLiteral("%1 %2").arg(name).arg(i),
                               QStringLiteral("http://example.invalid/%1/%2/%3").arg(tag, name).arg(i),
                               newest.addSecs(3600 * i).toString(Qt::RFC2822Date), QStringLiteral("<p>Body</p>"));
    }
    return test::rss(entries, name);
  }
  // The account "srv" of the test's user, with the feed name subscribed from
  // Tidewell (which stores its articles); the feed's local id.
  QString addAccountWith(const QString& name, int count) {
    if (!server.writeFeed(tag + name, feed(name, count))) return {};
    if (cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("ttrss"), server.url(),
             QStringLiteral("--user"), user, QStringLiteral("--password-stdin"), QStringLiteral("--name"),
             QStringLiteral("srv")},
            test::TtrssTestServer::passwordOf(user).toUtf8() + "\n")
            .isNull()) {
      return {};
    }
    return QString::fromUtf8(cli({QStringLiteral("add-feed"), server.feedUrl(tag + name), QStringLiteral("--account"),
                                  QStringLiteral("srv")}))
        .trimmed();
  }
  QTreeWidgetItem* accountNode() const {
    for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
      if (CategoryTreeWidget::isAccount(tree()->topLevelItem(i))) return tree()->topLevelItem(i);
    }
    return nullptr;
  }
  QString shown(const QString& key) const {
    const QTreeWidgetItem* found = tree()->findKey(key);
    return found ? CategoryTreeWidget::shownText(found) : QString();
  }

  test::TtrssTestServer server;
  QString user;
  QString tag;
};

}  // namespace

class AccountServerWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // After a sync the account is a top node of its own beside "Subscribed
  // Feeds", with its category and feed and their unread counts, and its feed
  // is read like a local one.
  void theAccountIsATopNodeWithItsFeedsAndCounts() {
    Harness h;
    QVERIFY2(h.attach(), qPrintable(h.server.error()));
    const QString feed = h.addAccountWith(QStringLiteral("Harbour"), 4);
    QVERIFY(!feed.isEmpty());
    QVERIFY(!h.cli({QStringLiteral("account"), QStringLiteral("sync"), QStringLiteral("srv")}).isNull());
    h.restart();

    QTreeWidgetItem* account = h.accountNode();
    QVERIFY(account);
    QCOMPARE(account->text(0), QStringLiteral("srv"));
    QCOMPARE(h.tree()->indexOfTopLevelItem(account), 1);  // after "Subscribed Feeds"
    QTreeWidgetItem* node = h.tree()->findKey(feed);
    QVERIFY(node && node->parent() && node->parent()->parent() == account);
    QCOMPARE(node->text(0), QStringLiteral("Harbour"));
    QTRY_COMPARE(CategoryTreeWidget::shownText(node), QStringLiteral("Harbour (4)"));
    QCOMPARE(CategoryTreeWidget::shownText(node->parent()), node->parent()->text(0) + QStringLiteral(" (4)"));
    QCOMPARE(CategoryTreeWidget::shownText(account), QStringLiteral("srv (4)"));
    // The server names and places it: no renaming here.
    h.tree()->setCurrentItem(node);
    QVERIFY(!h.tree()->beginRename());

    // Opened, it lists its stored articles without fetching its address;
    // reading one counts it down and queues the read mark for the server.
    h.tree()->setFocus();
    QTest::keyClick(h.tree(), Qt::Key_Return);
    frmViewFeed* viewer = h.window->activeViewer();
    QVERIFY(viewer && viewer->FeedID() == feed);
    QTRY_COMPARE(viewer->lstItems()->topLevelItemCount(), 4);
    QVERIFY(!viewer->isLoading());
    viewer->lstItems()->setFocus();
    viewer->lstItems()->setCurrentItem(viewer->lstItems()->topLevelItem(0));
    QTRY_COMPARE(CategoryTreeWidget::shownText(account), QStringLiteral("srv (3)"));
    QCOMPARE(h.shown(feed), QStringLiteral("Harbour (3)"));
    QCOMPARE(h.shown(CategoryTree::rootKey()), QStringLiteral("Subscribed Feeds"));
  }
};

QTEST_MAIN(AccountServerWindowTest)
#include "AccountServerWindowTest.moc"
