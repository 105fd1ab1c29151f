#include "app/AppContext.h"
#include "app/ui/AccountCommands.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeds/ui/frmViewFeed.h"
#include "support/CliRunner.h"
#include "support/FeedBuilder.h"
#include "support/TtrssTestServer.h"
#include "support/ui/MainWindowHarness.h"
#include "sync/AccountsFile.h"
#include "sync/SyncFiles.h"
#include "sync/TtrssClient.h"
#include "sync/ui/frmAddAccount.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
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
  // Publishes the feed with count articles and has the server fetch it, as
  // another reader's device would see it.
  bool publish(const QString& feedId, const QString& name, int count) {
    const std::vector<Account> accounts = AccountsFile(home.paths()).load().valueOr({});
    const Account* account = AccountsFile::ofFeed(accounts, feedId);
    if (account == nullptr || !server.writeFeed(tag + name, feed(name, count))) return false;
    QNetworkAccessManager manager;
    TtrssEndpoint endpoint;
    endpoint.server = server.url();
    endpoint.user = user;
    endpoint.password = test::TtrssTestServer::passwordOf(user);
    endpoint.userAgent = "TestPhone/1.0";
    TtrssClient phone(&manager, endpoint);
    bool done = false;
    bool fetched = false;
    phone.login([&](const Status& signedIn) {
      if (!signedIn) {
        done = true;
        return;
      }
      phone.call({{QStringLiteral("op"), QStringLiteral("updateFeed")},
                  {QStringLiteral("feed_id"), account->feed(feedId)->remoteId.toLongLong()}},
                 [&](const Result<QJsonValue>& answer) {
                   fetched = answer.ok();
                   done = true;
                 });
    });
    return QTest::qWaitFor([&] { return done; }, 60000) && fetched;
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

  // F5 syncs the account beside checking the local feeds: a new article on
  // the server comes into the account's feed and its count; Update Category
  // on the account's node syncs it alone, and so does the schedule's run.
  void updateAllAndUpdateCategorySyncTheAccount() {
    Harness h;
    QVERIFY2(h.attach(), qPrintable(h.server.error()));
    const QString feed = h.addAccountWith(QStringLiteral("Quay"), 2);
    QVERIFY(!feed.isEmpty());
    h.restart();
    QTRY_COMPARE(h.shown(feed), QStringLiteral("Quay (2)"));

    QVERIFY(h.publish(feed, QStringLiteral("Quay"), 3));
    QVERIFY(h.updateAll());
    QTRY_COMPARE(h.shown(feed), QStringLiteral("Quay (3)"));
    QCOMPARE(CategoryTreeWidget::shownText(h.accountNode()), QStringLiteral("srv (3)"));
    QVERIFY(!h.window->reading()->updating());

    QVERIFY(h.publish(feed, QStringLiteral("Quay"), 4));
    h.tree()->setCurrentItem(h.accountNode());
    h.window->reading()->updateSelectedCategory();
    QVERIFY(h.window->reading()->updating());
    QTRY_VERIFY_WITH_TIMEOUT(!h.window->reading()->updating(), 60000);
    QTRY_COMPARE(h.shown(feed), QStringLiteral("Quay (4)"));

    // A scheduled run (here started by Execute Schedule Now) syncs it too.
    QVERIFY(h.publish(feed, QStringLiteral("Quay"), 5));
    h.window->menus().mnuToolsExecuteSchedule->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(h.shown(feed), QStringLiteral("Quay (5)"), 60000);
  }

  // File -> Add Account... signs in first: a wrong password keeps the dialog
  // open with the server's answer; the right one adds the account, whose
  // first sync follows at once. Remove Account asks, then takes only the
  // local copy.
  void addAccountSignsInSyncsAndRemoveTakesTheLocalCopy() {
    Harness h;
    QVERIFY2(h.attach(), qPrintable(h.server.error()));
    QStringList passwords{QStringLiteral("wrong"), test::TtrssTestServer::passwordOf(h.user)};
    QStringList shownAfterTry;
    h.platform.onModal = [&](QDialog& dialog) {
      auto* add = qobject_cast<frmAddAccount*>(&dialog);
      if (!add) return 0;
      add->txtServer()->setText(h.server.url());
      add->txtUser()->setText(h.user);
      add->txtName()->setText(QStringLiteral("Home"));
      for (const QString& password : passwords) {
        const size_t told = h.messages.entries().size();
        add->txtPassword()->setText(password);
        add->btnOK()->click();
        // Answered: a message, or the dialog closed.
        if (!QTest::qWaitFor([&] { return h.messages.entries().size() > told || dialog.result() != 0; }, 60000)) break;
        shownAfterTry << QString::number(h.messages.entries().size() - told);
      }
      return dialog.result();
    };
    h.window->menus().mnuFileAddAccount->trigger();
    QCOMPARE(shownAfterTry, (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    QVERIFY(h.messages.texts().first().contains(QStringLiteral("refused")));

    QTreeWidgetItem* account = h.accountNode();
    QVERIFY(account);
    QCOMPARE(account->text(0), QStringLiteral("Home"));
    QVERIFY(h.window->reading()->updating());  // its first sync
    QTRY_VERIFY_WITH_TIMEOUT(!h.window->reading()->updating(), 60000);
    const std::vector<Account> accounts = AccountsFile(h.home.paths()).load().valueOr({});
    QCOMPARE(accounts.size(), size_t{1});
    const QString id = accounts.front().id;
    QVERIFY(QFile::exists(SyncFiles::stateFile(h.home.paths(), id)));

    // No keeps it; Yes removes it here only.
    h.messages.answerYesNo(false);
    h.window->accounts().removeAccount(id);
    QVERIFY(h.accountNode());
    h.messages.answerYesNo(true);
    h.window->accounts().removeAccount(id);
    QVERIFY(!h.accountNode());
    QVERIFY(AccountsFile(h.home.paths()).load().valueOr({}).empty());
    QVERIFY(!QFile::exists(SyncFiles::accountFolder(h.home.paths(), id)));
  }
};

QTEST_MAIN(AccountServerWindowTest)
#include "AccountServerWindowTest.moc"
