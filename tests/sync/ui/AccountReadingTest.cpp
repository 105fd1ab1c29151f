/*
 * Drives the main window on a home folder holding one account feed and one local feed, and checks
 * which reading actions are written to the account's change journal. Harness writes accounts.xml
 * and the item stores, then restarts the window so it loads them; its helpers read back the
 * journal and each item's stored status. The journal is compared as "kind item feed" lines built
 * by line(). One test reads, stars and marks items in a feed viewer. The other uses the tree's
 * mark read and its Undo, sorting the lines where one action changes several items.
 */
#include "app/AppContext.h"
#include "app/ui/MarkReadUndo.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "core/DeferredMessages.h"
#include "core/clsMD5.h"
#include "feeds/ItemStore.h"
#include "feeds/ui/ViewerReading.h"
#include "feeds/ui/frmViewFeed.h"
#include "support/FeedBuilder.h"
#include "support/ui/MainWindowHarness.h"
#include "support/ui/ViewerLoad.h"
#include "sync/ChangeJournal.h"
#include "sync/SyncFiles.h"

#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tidewell;

namespace {

// The id of the local Gazette feed, which belongs to no account.
const QString kLocal = QStringLiteral("55555555-0000-0000-0000-000000000001");
// The id given to Harbour in accounts.xml and used for its item store, so it is an account feed.
const QString kHarbour = QStringLiteral("55555555-0000-0000-0000-000000000002");
// Matches the id attribute in accounts.xml; the journal file is located by it.
const QString kAccountId = QStringLiteral("acc-home");

// One local feed and an account "Home" with one feed, each with stored items.
struct Harness : test::MainWindowHarness {
  // The window first starts with Gazette alone. Once the account and the stores are written,
  // restart() makes it load them, giving Harbour three items (Tide, Ferry, Pier) and Gazette one
  // (Fog).
  Harness()
      : MainWindowHarness({{QStringLiteral("News"), QStringLiteral("Gazette"), kLocal,
                            QStringLiteral("http://127.0.0.1:1/gazette.xml")}}) {
    home.write(QStringLiteral("accounts.xml"),
               "<accounts><account id=\"acc-home\" kind=\"ttrss\" name=\"Home\" url=\"http://127.0.0.1:1/\" "
               "user=\"ann\" pw=\"\"><category id=\"3\" title=\"Coast\"/><feed id=\"" +
                   kHarbour.toUtf8() +
                   "\" remote=\"12\" category=\"3\" title=\"Harbour\" url=\"http://0.0.0.0/harbour.xml\"/>"
                   "</account></accounts>");
    ItemStore(home.paths().itemStore(kHarbour))
        .MergeNewItems({test::datedItem(QStringLiteral("Tide"), 3), test::datedItem(QStringLiteral("Ferry"), 2),
                        test::datedItem(QStringLiteral("Pier"), 1)});
    ItemStore(home.paths().itemStore(kLocal)).MergeNewItems({test::datedItem(QStringLiteral("Fog"), 4)});
    restart();
  }
  // An unreadable journal gives an empty list, so a comparison fails instead of the test stopping.
  std::vector<LocalChange> journal() const {
    return ChangeJournal(SyncFiles::journalFile(home.paths(), kAccountId)).read().valueOr({});
  }
  // The journal's changes as "kind item" lines.
  QStringList journalLines() const {
    QStringList lines;
    for (const LocalChange& change : journal()) {
      lines << ChangeJournal::kindName(change.kind) + QLatin1Char(' ') + change.itemId + QLatin1Char(' ') +
                   change.feedId;
    }
    return lines;
  }
  // The delay timer is stopped and the feed loaded at once; gives null when no viewer opens or
  // loading fails.
  frmViewFeed* open(const QString& id, const QString& caption) {
    window->OpenFeedWindow(caption, id, QStringLiteral("http://127.0.0.1:1/none.xml"), FeedType::RSS, false);
    frmViewFeed* viewer = window->activeViewer();
    if (!viewer) return nullptr;
    viewer->tmrDelay().stop();
    return test::loadFeedAndWait(*viewer, true) ? viewer : nullptr;
  }
  // The stored status of the first item with this title, with a "*" added when it is starred (for
  // example "1*" is read and starred); empty if the store can't be read or has no such item.
  // DeferredMessages holds any load messages so none reach the window.
  QString status(const QString& feedId, const QString& title) const {
    DeferredMessages quiet;
    const std::optional<StoredItems> stored = ItemStore(home.paths().itemStore(feedId)).LoadStoredItems(quiet);
    for (const StoredItem& it : stored ? stored->items : std::vector<StoredItem>{}) {
      if (it.title == title) return it.status + (it.starred ? QStringLiteral("*") : QString());
    }
    return {};
  }
};

// The first top-level row whose title column matches, or null.
QTreeWidgetItem* row(frmViewFeed* viewer, const QString& title) {
  QTreeWidget* list = viewer->lstItems();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    if (list->topLevelItem(i)->text(frmViewFeed::ColTitle) == title) return list->topLevelItem(i);
  }
  return nullptr;
}

QString idOf(const QString& title) { return clsMD5().GetMD5(QStringLiteral("http://example.org/") + title); }

// The store's order, not the list's, decides which of one mark's changes comes first.
QStringList sorted(QStringList lines) {
  lines.sort();
  return lines;
}

// Every line built here names the Harbour feed, since only the account's feed is expected in the
// journal.
QString line(const char* kind, const QString& title) {
  return QLatin1String(kind) + QLatin1Char(' ') + idOf(title) + QLatin1Char(' ') + kHarbour;
}

}  // namespace

class AccountReadingTest : public QObject {
  Q_OBJECT

 private slots:
  // Every reading change made in the window on an account's feed is queued
  // for its server, in the order made, and reaches the store; a local
  // feed's queues nothing.
  void readingAnAccountFeedQueuesEveryChangeForItsServer() {
    // Ferry is read, starred and marked unread in that order, and the journal keeps that order.
    Harness h;
    frmViewFeed* viewer = h.open(kHarbour, QStringLiteral("Harbour"));
    QVERIFY(viewer);
    QTreeWidget* list = viewer->lstItems();

    // Shown in the preview: read. S: starred. U: unread again.
    list->setFocus();
    list->setCurrentItem(row(viewer, QStringLiteral("Ferry")));
    QTRY_COMPARE(h.status(kHarbour, QStringLiteral("Ferry")), QStringLiteral("1"));
    QTest::keyClick(list, Qt::Key_S);
    QTRY_COMPARE(h.status(kHarbour, QStringLiteral("Ferry")), QStringLiteral("1*"));
    viewer->reading().markSelectedUnread();
    QTRY_COMPARE(h.status(kHarbour, QStringLiteral("Ferry")), QStringLiteral("0*"));
    QCOMPARE(h.journalLines(),
             (QStringList{line("read", QStringLiteral("Ferry")), line("star", QStringLiteral("Ferry")),
                          line("unread", QStringLiteral("Ferry"))}));

    // Mark all read queues each item that was unread.
    viewer->reading().markAllRead();
    QTRY_COMPARE(h.status(kHarbour, QStringLiteral("Tide")), QStringLiteral("1"));
    QCOMPARE(sorted(h.journalLines().mid(3)),
             sorted({line("read", QStringLiteral("Tide")), line("read", QStringLiteral("Ferry")),
                     line("read", QStringLiteral("Pier"))}));

    // A local feed's read mark and star reach its store only.
    frmViewFeed* local = h.open(kLocal, QStringLiteral("Gazette"));
    QVERIFY(local);
    local->lstItems()->setFocus();
    local->lstItems()->setCurrentItem(row(local, QStringLiteral("Fog")));
    QTest::keyClick(local->lstItems(), Qt::Key_S);
    QTRY_COMPARE(h.status(kLocal, QStringLiteral("Fog")), QStringLiteral("1*"));
    QCOMPARE(h.journal().size(), size_t{6});
  }

  // The tree's mark read and its Undo queue the items they change.
  void markReadAndItsUndoAreQueued() {
    // The tree marks both feeds read at once; only Harbour's three items reach the journal, though
    // Fog's store changes too.
    Harness h;
    h.window->reading()->markRead({kHarbour, kLocal});
    QTRY_COMPARE(h.status(kHarbour, QStringLiteral("Pier")), QStringLiteral("1"));
    QTRY_COMPARE(h.status(kLocal, QStringLiteral("Fog")), QStringLiteral("1"));
    QTRY_VERIFY(h.window->reading()->marks()->undoButton()->isVisible());
    QCOMPARE(sorted(h.journalLines()),
             sorted({line("read", QStringLiteral("Tide")), line("read", QStringLiteral("Ferry")),
                     line("read", QStringLiteral("Pier"))}));
    // Undo turns all four items unread again and queues an unread for each of Harbour's three,
    // after the three reads.
    h.window->reading()->marks()->undo();
    QTRY_COMPARE(h.status(kHarbour, QStringLiteral("Pier")), QStringLiteral("0"));
    QTRY_COMPARE(h.status(kLocal, QStringLiteral("Fog")), QStringLiteral("0"));
    QCOMPARE(sorted(h.journalLines().mid(3)),
             sorted({line("unread", QStringLiteral("Tide")), line("unread", QStringLiteral("Ferry")),
                     line("unread", QStringLiteral("Pier"))}));
  }
};

// Generates main, which builds the application and runs each private slot as a test.
QTEST_MAIN(AccountReadingTest)
#include "AccountReadingTest.moc"
