#include "app/AppContext.h"
#include "app/ui/AccountCommands.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeFailures.h"
#include "feeds/ui/frmViewFeed.h"
#include "support/CliRunner.h"
#include "support/FeedBuilder.h"
#include "support/TtrssTestServer.h"
#include "support/ui/MainWindowHarness.h"
#include "sync/AccountsFile.h"
#include "sync/SyncFiles.h"
#include "sync/TtrssClient.h"
#include "sync/ui/frmAccountFeed.h"
#include "sync/ui/frmAddAccount.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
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
  // The account "srv" of the test's user, without feeds.
  bool addAccount() {
    return !cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("ttrss"), server.url(),
                 QStringLiteral("--user"), user, QStringLiteral("--password-stdin"), QStringLiteral("--name"),
                 QStringLiteral("srv")},
                test::TtrssTestServer::passwordOf(user).toUtf8() + "\n")
                .isNull();
  }
  // A category of the user's on the server (the API makes none).
  bool makeCategory(const QString& title) {
    return !server
                .sql(QStringLiteral("INSERT INTO ttrss_feed_categories (owner_uid, title) SELECT id, '%1' FROM "
                                    "ttrss_users WHERE login = '%2' RETURNING id")
                         .arg(title, user))
                .trimmed()
                .isEmpty();
  }
  // The user's subscriptions on the server: "address category" lines, sorted.
  QStringList serverFeeds() {
    QStringList rows = server
                           .sql(QStringLiteral("SELECT f.feed_url || ' ' || COALESCE(c.title, '') FROM ttrss_feeds f "
                                               "JOIN ttrss_users u ON u.id = f.owner_uid LEFT JOIN "
                                               "ttrss_feed_categories c ON c.id = f.cat_id WHERE u.login = '%1'")
                                    .arg(user))
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& row : rows) row = row.trimmed();
    rows.sort();
    return rows;
  }
  QJsonObject listedAccount() {
    const QJsonArray accounts =
        QJsonDocument::fromJson(cli({QStringLiteral("account"), QStringLiteral("list"), QStringLiteral("--json")}))
            .object()
            .value(QLatin1String("accounts"))
            .toArray();
    return accounts.isEmpty() ? QJsonObject() : accounts.first().toObject();
  }
  // The account's node menu over node, and its entry named name.
  QAction* menuEntry(QTreeWidgetItem* node, const QString& name) {
    tree()->setCurrentItem(node);
    window->accounts().popupNodeMenu(node, QPoint());
    QMenu* menu = window->accounts().nodeMenu();
    menu->hide();
    return menu->findChild<QAction*>(name);
  }
  // The account's feed node titled title, and its category's title; nullptr when none.
  QTreeWidgetItem* feedNode(const QString& title) const {
    QTreeWidgetItem* account = accountNode();
    for (int c = 0; account && c < account->childCount(); ++c) {
      for (int f = 0; f < account->child(c)->childCount(); ++f) {
        if (account->child(c)->child(f)->text(0) == title) return account->child(c)->child(f);
      }
    }
    return nullptr;
  }
  QString categoryOf(const QString& title) const {
    const QTreeWidgetItem* feed = feedNode(title);
    return feed ? feed->parent()->text(0) : QString();
  }
  QTreeWidgetItem* categoryNode(const QString& title) const {
    QTreeWidgetItem* account = accountNode();
    for (int c = 0; account && c < account->childCount(); ++c) {
      if (account->child(c)->text(0) == title) return account->child(c);
    }
    return nullptr;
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
    // Nothing to edit yet.
    emit h.window->menus().mnuFile->aboutToShow();
    QVERIFY(!h.window->menus().mnuFileEditAccount->isEnabled());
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
  // Edit Account... opens the add dialog over the account: a wrong password
  // keeps it open with the server's answer and saves nothing; the right one
  // saves the new name. Left empty, the kept password signs in (the command
  // line's account edit works alike).
  void editAccountSignsInBeforeSaving() {
    Harness h;
    QVERIFY2(h.attach(), qPrintable(h.server.error()));
    QVERIFY(h.addAccount());
    h.restart();
    QStringList passwords{QStringLiteral("wrong"), test::TtrssTestServer::passwordOf(h.user)};
    QStringList prefilled;
    QStringList shownAfterTry;
    h.platform.onModal = [&](QDialog& dialog) {
      auto* edit = qobject_cast<frmAddAccount*>(&dialog);
      if (!edit) return 0;
      prefilled = QStringList{edit->txtServer()->text(), edit->txtUser()->text(), edit->txtName()->text(),
                              edit->txtPassword()->text()};
      edit->txtName()->setText(QStringLiteral("Renamed"));
      for (const QString& password : passwords) {
        const size_t told = h.messages.entries().size();
        edit->txtPassword()->setText(password);
        edit->btnOK()->click();
        if (!QTest::qWaitFor([&] { return h.messages.entries().size() > told || dialog.result() != 0; }, 60000)) break;
        shownAfterTry << QString::number(h.messages.entries().size() - told) + QLatin1Char('/') +
                             QString::number(dialog.result());
      }
      return dialog.result();
    };
    h.menuEntry(h.accountNode(), QStringLiteral("mnuAccountEdit"))->trigger();
    QCOMPARE(prefilled, (QStringList{h.server.url(), h.user, QStringLiteral("srv"), QString()}));
    QCOMPARE(shownAfterTry, (QStringList{QStringLiteral("1/0"), QStringLiteral("0/1")}));
    QVERIFY(h.messages.texts().first().contains(QStringLiteral("refused")));
    QCOMPARE(h.messages.titles().first(), QStringLiteral("Account Not Changed"));
    QCOMPARE(h.accountNode()->text(0), QStringLiteral("Renamed"));

    // File -> Edit Account... on the only account; the kept password still signs in.
    h.messages.clear();
    passwords = QStringList{QString()};
    shownAfterTry.clear();
    h.tree()->setCurrentItem(h.tree()->rootItem());
    emit h.window->menus().mnuFile->aboutToShow();
    QVERIFY(h.window->menus().mnuFileEditAccount->isEnabled());
    h.window->menus().mnuFileEditAccount->trigger();
    QCOMPARE(shownAfterTry, QStringList{QStringLiteral("0/1")});
    QVERIFY(!h.cli({QStringLiteral("account"), QStringLiteral("edit"), QStringLiteral("renamed"),
                    QStringLiteral("--name"), QStringLiteral("Again")})
                 .isNull());
    QCOMPARE(h.listedAccount().value(QLatin1String("name")).toString(), QStringLiteral("Again"));
    // The server is asked before anything is saved.
    const test::CliRun refused =
        test::runCli({QStringLiteral("--home"), h.home.path(), QStringLiteral("account"), QStringLiteral("edit"),
                      QStringLiteral("Again"), QStringLiteral("--name"), QStringLiteral("Never"),
                      QStringLiteral("--password-stdin")},
                     "wrong\n");
    QVERIFY(refused.exitCode != 0);
    QVERIFY(refused.err.contains("refused"));
    QCOMPARE(h.listedAccount().value(QLatin1String("name")).toString(), QStringLiteral("Again"));
    // The feeds, marks and waiting changes are this user's: another user is
    // a new account, not an edit of this one.
    const test::CliRun otherUser =
        test::runCli({QStringLiteral("--home"), h.home.path(), QStringLiteral("account"), QStringLiteral("edit"),
                      QStringLiteral("Again"), QStringLiteral("--user"), QStringLiteral("someone-else")});
    QVERIFY(otherUser.exitCode != 0);
    QVERIFY2(otherUser.err.contains("remove the account and add it again"), otherUser.err.constData());
    QCOMPARE(h.listedAccount().value(QLatin1String("user")).toString(), h.user);
  }

  // New Feed... on the account subscribes on its server, in the category
  // chosen among the account's, and the sync that follows brings it into the
  // tree; dropping a feed on another of the account's categories, and Move
  // to..., move it there on the server; Delete unsubscribes it there. Rename
  // is offered disabled: the server's API has none. A subscription the
  // server refuses is said with its answer.
  void subscribeMoveAndUnsubscribeOnTheServer() {
    Harness h;
    QVERIFY2(h.attach(), qPrintable(h.server.error()));
    QVERIFY(!h.addAccountWith(QStringLiteral("Pier"), 2).isEmpty());
    QVERIFY(h.makeCategory(QStringLiteral("Later")));
    QVERIFY(!h.cli({QStringLiteral("account"), QStringLiteral("sync"), QStringLiteral("srv")}).isNull());
    QVERIFY(h.server.writeFeed(h.tag + QStringLiteral("Dock"), h.feed(QStringLiteral("Dock"), 3)));
    h.restart();
    const QString uncategorized = h.categoryOf(QStringLiteral("Pier"));
    QVERIFY(!uncategorized.isEmpty());

    QString address;
    h.platform.onModal = [&](QDialog& dialog) {
      if (auto* add = qobject_cast<frmAccountFeed*>(&dialog)) {
        add->txtURL()->setText(address);
        add->cboCategory()->setCurrentIndex(add->cboCategory()->findText(QStringLiteral("Later")));
        add->btnOK()->click();
      } else if (auto* choose = qobject_cast<QInputDialog*>(&dialog)) {
        choose->setTextValue(uncategorized);
        choose->accept();
      }
      return dialog.result();
    };
    address = h.server.feedUrl(h.tag + QStringLiteral("Dock"));
    h.menuEntry(h.accountNode(), QStringLiteral("mnuAccountNewFeed"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(h.categoryOf(QStringLiteral("Dock")), QStringLiteral("Later"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!h.window->reading()->updating(), 60000);
    QTRY_COMPARE(CategoryTreeWidget::shownText(h.feedNode(QStringLiteral("Dock"))), QStringLiteral("Dock (3)"));
    const QString pier = h.server.feedUrl(h.tag + QStringLiteral("Pier"));
    const QString dock = h.server.feedUrl(h.tag + QStringLiteral("Dock"));
    QCOMPARE(h.serverFeeds(), (QStringList{dock + QStringLiteral(" Later"), pier}));

    QAction* rename = h.menuEntry(h.feedNode(QStringLiteral("Pier")), QStringLiteral("mnuAccountRenameFeed"));
    QVERIFY(rename && rename->isVisible() && !rename->isEnabled());

    // Dragged onto "Later": moved there on the server, after the question.
    QVERIFY(h.tree()->beginFeedDrag(h.feedNode(QStringLiteral("Pier"))));
    QVERIFY(!h.tree()->acceptsDrop(h.tree()->rootItem()->child(0)));  // not out of the account
    QVERIFY(h.tree()->acceptsDrop(h.categoryNode(QStringLiteral("Later"))));
    h.messages.answerYesNo(true);
    h.tree()->dropDraggedFeedOn(h.categoryNode(QStringLiteral("Later")));
    QTRY_COMPARE_WITH_TIMEOUT(h.categoryOf(QStringLiteral("Pier")), QStringLiteral("Later"), 60000);
    QCOMPARE(h.serverFeeds(), (QStringList{dock + QStringLiteral(" Later"), pier + QStringLiteral(" Later")}));
    // Move to... back into no category.
    h.menuEntry(h.feedNode(QStringLiteral("Dock")), QStringLiteral("mnuAccountMoveFeed"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(h.categoryOf(QStringLiteral("Dock")), uncategorized, 60000);
    QCOMPARE(h.serverFeeds(), (QStringList{dock, pier + QStringLiteral(" Later")}));

    // Delete asks, then unsubscribes on the server.
    h.messages.clear();
    h.messages.answerYesNo(true);
    h.tree()->setCurrentItem(h.feedNode(QStringLiteral("Pier")));
    h.tree()->setFocus();
    QTest::keyClick(h.tree(), Qt::Key_Delete);
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("Unsubscribe Feed")});
    QTRY_VERIFY_WITH_TIMEOUT(h.feedNode(QStringLiteral("Pier")) == nullptr, 60000);
    QCOMPARE(h.serverFeeds(), QStringList{dock});

    // An address the server cannot fetch: its answer, under the command's title.
    h.messages.clear();
    address = h.server.feedUrl(h.tag + QStringLiteral("Missing"));
    h.menuEntry(h.accountNode(), QStringLiteral("mnuAccountNewFeed"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!h.messages.empty(), 60000);
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("Feed Not Subscribed")});
    QVERIFY2(h.messages.texts().first().contains(address), qPrintable(h.messages.texts().first()));
    QCOMPARE(h.serverFeeds(), QStringList{dock});
  }

  // A scheduled sync that fails (API access switched off meanwhile) marks
  // the account's node as a failed check marks a feed's, counts as failed in
  // the run's summary, is kept for the next start and the command line, and
  // the next sync that works clears it.
  void aFailingScheduledSyncMarksTheAccount() {
    Harness h;
    QVERIFY2(h.attach(), qPrintable(h.server.error()));
    QVERIFY(!h.addAccountWith(QStringLiteral("Buoy"), 1).isEmpty());
    h.restart();
    QVERIFY(h.server.setApiAccess(h.user, false));
    h.window->menus().mnuToolsExecuteSchedule->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(h.status().endsWith(QStringLiteral(", 1 failed.")), 60000);
    QCOMPARE(h.status(), QStringLiteral("1 feeds updated, 1 failed."));
    const QString why = h.accountNode()->data(0, CategoryTreeWidget::ErrorRole).toString();
    QVERIFY2(why.contains(QStringLiteral("Enable API")), qPrintable(why));
    QVERIFY(h.accountNode()->toolTip(0).contains(QStringLiteral("Last check failed")));
    QCOMPARE(h.listedAccount().value(QLatin1String("lastError")).toString(), why);

    h.restart();
    QCOMPARE(h.accountNode()->data(0, CategoryTreeWidget::ErrorRole).toString(), why);

    QVERIFY(h.server.setApiAccess(h.user, true));
    h.window->menus().mnuToolsExecuteSchedule->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(h.status(), QStringLiteral("All feeds updated."), 60000);
    QVERIFY(h.accountNode()->data(0, CategoryTreeWidget::ErrorRole).toString().isEmpty());
    QCOMPARE(h.listedAccount().value(QLatin1String("lastError")).toString(), QString());
  }
};

QTEST_MAIN(AccountServerWindowTest)
#include "AccountServerWindowTest.moc"
