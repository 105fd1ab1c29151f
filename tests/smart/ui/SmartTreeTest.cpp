#include "app/AppContext.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ReadingController.h"
#include "app/ui/SmartCommands.h"
#include "app/ui/frmMain.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/SmartNodes.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeds/ItemStore.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/frmViewFeed.h"
#include "scheduler/mScheduler.h"
#include "smart/RuleList.h"
#include "smart/SmartFeedList.h"
#include "smart/ui/frmSmartFeed.h"
#include "support/FeedBuilder.h"
#include "support/TestHttpServer.h"
#include "support/ui/MainWindowHarness.h"
#include "support/ui/ViewerLoad.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace tidewell;
using tidewell::test::TestHttpServer;

namespace {

const QString kGazette = QStringLiteral("44444444-0000-0000-0000-000000000001");
const QString kRadio = QStringLiteral("44444444-0000-0000-0000-000000000002");

// A list's texts in one column, top to bottom.
QStringList columnTexts(const QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

// The desktop program over two feeds, a smart feed "Foggy" (fog) and what a
// test puts in the folder before start().
struct Harness : test::MainWindowHarness {
  explicit Harness(const QString& radioUrl = QStringLiteral("http://127.0.0.1:1/radio.xml"))
      : MainWindowHarness({{QStringLiteral("News"), QStringLiteral("Coastal Gazette"), kGazette,
                            QStringLiteral("http://127.0.0.1:1/gazette.xml")},
                           {QStringLiteral("Audio"), QStringLiteral("Radio"), kRadio, radioUrl}}) {
    ItemStore(home.paths().itemStore(kGazette))
        .MergeNewItems({test::datedItem(QStringLiteral("Fog at dawn"), 4),
                        test::datedItem(QStringLiteral("Harbour works"), 3),
                        test::datedItem(QStringLiteral("Fog lifts"), 2)});
    home.write(SmartFeedList::fileName(), "<smartfeeds><smart name=\"Foggy\">fog</smart></smartfeeds>");
  }
  // The program starts again over what the folder holds now.
  void start() { restart(); }
  QTreeWidgetItem* child(const QString& parentKey, const QString& name) const {
    const QTreeWidgetItem* parent = tree()->findKey(parentKey);
    for (int i = 0; parent && i < parent->childCount(); ++i) {
      if (parent->child(i)->text(0) == name) return parent->child(i);
    }
    return nullptr;
  }
  QString shown(const QString& parentKey, const QString& name) const {
    const QTreeWidgetItem* found = child(parentKey, name);
    return found ? CategoryTreeWidget::shownText(found) : QString();
  }
  // Return on a node; the tab it opened, its rows listed.
  frmViewFeed* openNode(QTreeWidgetItem* node) {
    if (!node) return nullptr;
    tree()->setFocus();
    tree()->setCurrentItem(node);
    QTest::keyClick(tree(), Qt::Key_Return);
    frmViewFeed* viewer = window->activeViewer();
    if (!viewer) return nullptr;
    if (!viewer->lstItems()->topLevelItemCount()) {
      viewer->tmrDelay().stop();
      if (!test::loadFeedAndWait(*viewer, true)) return nullptr;
    }
    return viewer;
  }
  QString shownFeed(const QString& feedId) const {
    const QTreeWidgetItem* found = tree()->findKey(feedId);
    return found ? CategoryTreeWidget::shownText(found) : QString();
  }
};

}  // namespace

class SmartTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void aSmartFeedsCountFollowsReading() {
    Harness h;
    h.start();
    QCOMPARE(h.tree()->findKey(SmartNodes::kSmartKey)->text(0), QStringLiteral("Smart Feeds"));
    QTRY_COMPARE(h.shown(SmartNodes::kSmartKey, QStringLiteral("Foggy")), QStringLiteral("Foggy (2)"));

    // Reading one of its items in the feed's viewer counts it down.
    const QTreeWidgetItem* feed = h.tree()->findKey(kGazette);
    h.window->OpenFeedWindow(feed->text(0), kGazette, CategoryTreeWidget::tagOf(feed), FeedType::RSS, false);
    frmViewFeed* viewer = h.window->activeViewer();
    viewer->tmrDelay().stop();
    QVERIFY(test::loadFeedAndWait(*viewer, true));
    QTreeWidget* list = viewer->lstItems();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      if (list->topLevelItem(i)->text(frmViewFeed::ColTitle) == QLatin1String("Fog lifts")) {
        list->setCurrentItem(list->topLevelItem(i));
      }
    }
    QTRY_COMPARE(h.shown(SmartNodes::kSmartKey, QStringLiteral("Foggy")), QStringLiteral("Foggy (1)"));

    // File -> New Smart Feed...: the new one shows with its count.
    h.platform.onModal = [](QDialog& dialog) {
      auto* smart = qobject_cast<frmSmartFeed*>(&dialog);
      if (!smart) return 0;
      smart->txtName()->setText(QStringLiteral("Works"));
      smart->txtQuery()->setText(QStringLiteral("title:works"));
      smart->btnOK()->click();
      return dialog.result();
    };
    h.window->menus().mnuFileSmartFeed->trigger();
    QTRY_COMPARE(h.shown(SmartNodes::kSmartKey, QStringLiteral("Works")), QStringLiteral("Works (1)"));

    // Deleting asks first; No keeps it.
    h.window->smart().deleteSmartFeed(QStringLiteral("Foggy"));
    QVERIFY(h.home.read(SmartFeedList::fileName()).contains("Foggy"));
    h.messages.answerYesNo(true);
    h.window->smart().deleteSmartFeed(QStringLiteral("Foggy"));
    QTRY_VERIFY(!h.child(SmartNodes::kSmartKey, QStringLiteral("Foggy")));
    QVERIFY(h.child(SmartNodes::kSmartKey, QStringLiteral("Works")));
  }

  // A smart feed is read in a tab of its own, as a feed is: its rows come
  // from their feeds, and reading, starring, mark all read and export each
  // act on the row's own feed.
  void aSmartFeedIsReadInATabOfItsOwn() {
    Harness h;
    ItemStore(h.home.paths().itemStore(kRadio)).MergeNewItems({test::datedItem(QStringLiteral("Fog horn concert"), 1)});
    h.start();
    QTRY_COMPARE(h.shown(SmartNodes::kSmartKey, QStringLiteral("Foggy")), QStringLiteral("Foggy (3)"));
    frmViewFeed* smart = h.openNode(h.child(SmartNodes::kSmartKey, QStringLiteral("Foggy")));
    QVERIFY(smart && smart->showsQuery());
    QCOMPARE(smart->windowTitle(), QStringLiteral("Foggy"));
    QTreeWidget* list = smart->lstItems();
    QCOMPARE(
        columnTexts(list, frmViewFeed::ColTitle),
        (QStringList{QStringLiteral("Fog at dawn"), QStringLiteral("Fog lifts"), QStringLiteral("Fog horn concert")}));
    QCOMPARE(
        columnTexts(list, frmViewFeed::ColFeed),
        (QStringList{QStringLiteral("Coastal Gazette"), QStringLiteral("Coastal Gazette"), QStringLiteral("Radio")}));
    QVERIFY(!list->isColumnHidden(frmViewFeed::ColFeed));

    // Reading a row marks it read in its own feed's store.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(2));
    QTRY_COMPARE(h.shown(SmartNodes::kSmartKey, QStringLiteral("Foggy")), QStringLiteral("Foggy (2)"));
    QTRY_COMPARE(h.shownFeed(kRadio), QStringLiteral("Radio"));
    QCOMPARE(h.shownFeed(kGazette), QStringLiteral("Coastal Gazette (3)"));
    QVERIFY(!smart->ucPreview()->isBlank());
    // The row the user reads stays listed while the tab is read.
    QCOMPARE(list->topLevelItemCount(), 3);

    // S stars the row's item in its feed; the Starred node counts it.
    QTest::keyClick(list, Qt::Key_S);
    QTRY_VERIFY(h.home.read(QStringLiteral("Data/") + kRadio + QStringLiteral(".fdb")).contains("starred=\"1\""));
    QTRY_COMPARE(h.shownFeed(CategoryTreeWidget::kStarredKey), QStringLiteral("Starred (1)"));

    // Export writes the selected row's item.
    const QString exported = h.home.file(QStringLiteral("fog.txt"));
    h.messages.answerSaveFile(exported);
    smart->HandlePopupMenu(QStringLiteral("txt"));
    QVERIFY(h.home.read(QStringLiteral("fog.txt")).contains("Fog horn concert"));

    // Mark all read takes only what the query lists: Harbour works stays unread.
    h.window->reading()->menus().mnuFeedItemMarkAllRead->trigger();
    QTRY_COMPARE(h.shown(SmartNodes::kSmartKey, QStringLiteral("Foggy")), QStringLiteral("Foggy"));
    QTRY_COMPARE(h.shownFeed(kGazette), QStringLiteral("Coastal Gazette (1)"));

    // The Starred node opens a tab of the starred items the same way.
    frmViewFeed* starred = h.openNode(h.tree()->findKey(CategoryTreeWidget::kStarredKey));
    QVERIFY(starred && starred != smart);
    QCOMPARE(columnTexts(starred->lstItems(), frmViewFeed::ColTitle), QStringList{QStringLiteral("Fog horn concert")});
    // Opening the smart feed again finds its tab.
    QCOMPARE(h.openNode(h.child(SmartNodes::kSmartKey, QStringLiteral("Foggy"))), smart);
  }

  // L in the list (or Labels... in the item menu) names the item's labels;
  // the tree's Labels node counts them and lists their items.
  void labelsGivenInTheViewerShowInTheTree() {
    Harness h;
    h.start();
    QVERIFY(!h.tree()->findKey(SmartNodes::kLabelsKey));  // no label yet
    const QTreeWidgetItem* feed = h.tree()->findKey(kGazette);
    h.window->OpenFeedWindow(feed->text(0), kGazette, CategoryTreeWidget::tagOf(feed), FeedType::RSS, false);
    frmViewFeed* viewer = h.window->activeViewer();
    viewer->tmrDelay().stop();
    QVERIFY(test::loadFeedAndWait(*viewer, true));
    QTreeWidget* list = viewer->lstItems();
    QTreeWidgetItem* works = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      if (list->topLevelItem(i)->text(frmViewFeed::ColTitle) == QLatin1String("Harbour works")) {
        works = list->topLevelItem(i);
      }
    }
    QVERIFY(works);
    QString offered;
    h.platform.onModal = [&offered](QDialog& dialog) {
      auto* labels = dialog.findChild<QLineEdit*>(QStringLiteral("txtLabels"));
      if (!labels) return 0;
      offered = labels->text();
      labels->setText(labels->text().isEmpty() ? QStringLiteral("Port, weather ,port") : QStringLiteral("Port"));
      return static_cast<int>(QDialog::Accepted);
    };
    list->setFocus();
    list->setCurrentItem(works);
    QTest::keyClick(list, Qt::Key_L);
    QCOMPARE(offered, QString());
    QTRY_COMPARE(h.shown(SmartNodes::kLabelsKey, QStringLiteral("Port")), QStringLiteral("Port"));  // read by now
    QVERIFY(h.child(SmartNodes::kLabelsKey, QStringLiteral("weather")));
    QTRY_VERIFY(h.home.read(QStringLiteral("Data/") + kGazette + QStringLiteral(".fdb")).contains("weather"));

    // The item menu's entry offers what the item has; taking one off is kept too.
    h.window->reading()->menus().mnuFeedItemLabels->trigger();
    QCOMPARE(offered, QStringLiteral("Port, weather"));
    QTRY_VERIFY(!h.child(SmartNodes::kLabelsKey, QStringLiteral("weather")));

    // The label's node opens a tab of its items.
    frmViewFeed* port = h.openNode(h.child(SmartNodes::kLabelsKey, QStringLiteral("Port")));
    QVERIFY(port && port->showsQuery());
    QCOMPARE(columnTexts(port->lstItems(), frmViewFeed::ColTitle), QStringList{QStringLiteral("Harbour works")});
  }

  // The rules meet the new items of a scheduled check before they are
  // stored: the tree's counts, the Starred node and the labels show it.
  void rulesActOnAScheduledChecksItems() {
    TestHttpServer server;
    TestHttpServer::Response route;
    route.body =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>R</title>"
        "<item><title>Storm news</title><link>http://example.org/storm</link>"
        "<pubDate>Mon, 02 Mar 2026 09:00:00 GMT</pubDate><description>d</description></item>"
        "<item><title>Harbour music</title><link>http://example.org/music</link>"
        "<pubDate>Sun, 01 Mar 2026 09:00:00 GMT</pubDate><description>d</description></item>"
        "<item><title>Quiet hour</title><link>http://example.org/quiet</link>"
        "<pubDate>Sat, 28 Feb 2026 09:00:00 GMT</pubDate><description>d</description></item>"
        "</channel></rss>";
    server.route(QStringLiteral("/radio.xml"), route);
    Harness h(server.url(QStringLiteral("/radio.xml")).toString());
    const RuleList rules(h.home.paths().file(RuleList::fileName()));
    QVERIFY(rules.add({QStringLiteral("storm"), {}, {*RuleAction::parse(QStringLiteral("read"))}}));
    QVERIFY(
        rules.add({QStringLiteral("category:Audio harbour"),
                   {},
                   {*RuleAction::parse(QStringLiteral("star")), *RuleAction::parse(QStringLiteral("label:Port"))}}));
    h.start();
    QCOMPARE(h.shownFeed(kRadio), QStringLiteral("Radio"));

    ScheduleEntry entry;
    entry.feedId = kRadio;
    entry.url = server.url(QStringLiteral("/radio.xml")).toString();
    entry.caption = QStringLiteral("Radio");
    QVERIFY(h.window->scheduler().RunScheduledCheck({entry}));
    QTRY_COMPARE(h.shownFeed(kRadio), QStringLiteral("Radio (2)"));  // the storm item came in read
    QTRY_COMPARE(h.shown(SmartNodes::kLabelsKey, QStringLiteral("Port")), QStringLiteral("Port (1)"));
    QCOMPARE(h.window->reading()->counts().starredCount(), 1);
    // The announcement counts what the rules left to announce.
    QCOMPARE(h.context.scheduler.summary.size(), 1);
    QCOMPARE(h.context.scheduler.summary.first().count, 2);
  }
};

QTEST_MAIN(SmartTreeTest)
#include "SmartTreeTest.moc"
