/*
 * Drives the main window through MainWindowHarness with two feeds in the "Harbour" category and
 * checks the mark-all-read flow. It seeds both item stores, then triggers the every-feed and
 * category mark-read actions, answering their questions through the scripted message boxes. After
 * each step it compares the status text, the Undo button, the tree labels and the read marks as
 * stored on disk. statuses() reopens a store each time it is called, so the checks see what was
 * written rather than what the window holds.
 */
#include "app/AppContext.h"
#include "app/ui/MarkReadUndo.h"
#include "app/ui/ReadingController.h"
#include "app/ui/ReadingMenus.h"
#include "app/ui/frmMain.h"
#include "core/DeferredMessages.h"
#include "core/clsMD5.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeds/ItemStore.h"
#include "support/ui/MainWindowHarness.h"

#include <QAction>
#include <QToolButton>
#include <QtTest>

using namespace tidewell;
using tidewell::test::MainWindowHarness;
using tidewell::test::ScriptedMessages;

namespace {

// Both ids come from the harness's own numbering, so h.node() can find the matching tree nodes.
const QString kGazette = MainWindowHarness::feedId(1);
const QString kTide = MainWindowHarness::feedId(2);

// The link is built from the title and the id is the MD5 of that link, so each distinct title
// gives a distinct item; "b" gets the link that the read mark in the test names.
FeedItem item(const QString& title) {
  FeedItem it;
  it.title = title;
  it.link = QStringLiteral("http://example.org/") + title;
  it.id = clsMD5().GetMD5(it.link);
  it.day = QStringLiteral("01");
  it.month = QStringLiteral("Dec");
  it.year = QStringLiteral("2026");
  it.time = QStringLiteral("07:30:00");
  return it;
}

// The read marks of a store, in file order.
QStringList statuses(const MainWindowHarness& h, const QString& feedId) {
  // Messages raised while loading go into this local collector instead of the scripted boxes, so
  // reading a store adds nothing to h.messages.
  DeferredMessages quiet;
  QStringList out;
  // A fresh ItemStore is built from the feed's path on each call, so the result is read from the
  // file as it stands now.
  const std::optional<StoredItems> stored = ItemStore(h.context.paths.itemStore(feedId)).LoadStoredItems(quiet);
  for (const StoredItem& it : stored->items) out << it.status;
  return out;
}

}  // namespace

class MarkReadUndoTest : public QObject {
  Q_OBJECT

 private slots:
  // Mark Every Feed as Read asks first; any mark-all then offers Undo in
  // the status bar, which makes exactly the items it marked unread again.
  void markAllAsksAndUndoes() {
    MainWindowHarness h({{"Harbour", "Gazette", kGazette, "http://127.0.0.1:1/g.xml"},
                         {"Harbour", "Tide", kTide, "http://127.0.0.1:1/t.xml"}});
    // Gazette gets three items and Tide two, all unread, so five items are unread until "b" is
    // marked.
    ItemStore(h.context.paths.itemStore(kGazette)).MergeNewItems({item("a"), item("b"), item("c")});
    ItemStore(h.context.paths.itemStore(kTide)).MergeNewItems({item("d"), item("e")});
    DeferredMessages quiet;
    // The store is marked beside the window, which is why the counts are refreshed before the
    // label is checked.
    QVERIFY(ItemStore(h.context.paths.itemStore(kGazette))
                .ItemOperation(QStringLiteral("http://example.org/b"), "read", true, quiet));
    ReadingController* reading = h.window->reading();
    // After the refresh the Gazette label reads "(2)", because only a and c are still unread.
    reading->counts().refresh();
    QTRY_COMPARE_WITH_TIMEOUT(CategoryTreeWidget::shownText(h.node(kGazette)), QStringLiteral("Gazette (2)"), 20000);

    // No: nothing changes.
    QAction* everyFeed = reading->menus().mnuFeedsMarkAllRead;
    // The answer is queued before the trigger, because the question is asked while the action
    // runs.
    h.messages.answerYesNo(false);
    everyFeed->trigger();
    QCOMPARE(h.messages.last().kind, ScriptedMessages::Kind::YesNo);
    QCOMPARE(h.messages.last().title, QStringLiteral("Mark Every Feed as Read"));
    // Answering No leaves the store as it was: only b is read.
    QCOMPARE(statuses(h, kGazette), (QStringList{"0", "1", "0"}));

    QToolButton* undo = reading->marks()->undoButton();
    h.messages.answerYesNo(true);
    everyFeed->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(undo->isVisible(), 20000);
    // 4 counts a, c, d and e; b was already read and is not counted, which is also why Undo leaves
    // b read.
    QCOMPARE(h.status(), QStringLiteral("4 items marked as read."));
    QCOMPARE(statuses(h, kGazette), (QStringList{"1", "1", "1"}));
    // A feed with no unread items is shown without a count.
    QTRY_COMPARE_WITH_TIMEOUT(CategoryTreeWidget::shownText(h.node(kTide)), QStringLiteral("Tide"), 20000);

    undo->click();
    // The button hides as soon as it is clicked, but the restoring status arrives later, hence the
    // QTRY wait.
    QVERIFY(!undo->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(h.status(), QStringLiteral("The items are unread again."), 20000);
    // Only the four items that were marked return to "0"; b keeps its earlier "1".
    QCOMPARE(statuses(h, kGazette), (QStringList{"0", "1", "0"}));
    QCOMPARE(statuses(h, kTide), (QStringList{"0", "0"}));
    QTRY_COMPARE_WITH_TIMEOUT(CategoryTreeWidget::shownText(h.node(kGazette)), QStringLiteral("Gazette (2)"), 20000);

    // A category's mark asks nothing and offers Undo as well.
    h.messages.clear();
    // The Tide node's parent is the "Harbour" category node, so the category action covers both
    // feeds.
    h.tree()->setCurrentItem(h.node(kTide)->parent());
    reading->menus().mnuCatMarkRead->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(undo->isVisible(), 20000);
    // The messages were cleared just before, so an empty list shows that the category mark asked
    // no question.
    QVERIFY(h.messages.empty());
    QCOMPARE(statuses(h, kTide), (QStringList{"1", "1"}));
  }
};

// QTEST_MAIN builds the application and runs each private slot; the .moc include is needed because
// the Q_OBJECT class sits in this .cpp.
QTEST_MAIN(MarkReadUndoTest)
#include "MarkReadUndoTest.moc"
