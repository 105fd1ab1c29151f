/*
 * Qt Test cases that drive a main window harness and the search window its reading controller
 * opens. The first moves the main window to three geometries and checks that the search window
 * stays inside the screen's available area, is centred on the main window when there is room, and
 * closes on Escape. The second stores one item in a feed, finds it by search and opens it in its
 * feed's tab. It then waits for the result row's bold title to turn plain while the row stays
 * listed.
 */
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmSearch.h"
#include "core/clsMD5.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeds/ItemStore.h"
#include "support/ui/MainWindowHarness.h"

#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>

using namespace tidewell;
using tidewell::test::MainWindowHarness;

class SearchPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  // The search window opens centred over the main window and wholly on its
  // screen, wherever the main window is; Escape closes it.
  void opensOnScreenAndEscapeCloses() {
    MainWindowHarness h({{"Harbour", "Gazette", MainWindowHarness::feedId(1), "http://127.0.0.1:1/g.xml"}});
    const QRect available = h.window->screen()->availableGeometry();
    // Centring is expected only in the middle case. For bottom right, the main window's centre is
    // at available.bottomRight() plus (100, 50), off the screen, so a centred search window could
    // not fit.
    const struct {
      const char* where;
      QRect main;
      bool centred;  // room to centre it
    } cases[] = {
        {"middle", QRect(available.center() - QPoint(300, 200), QSize(600, 400)), true},
        {"bottom right, partly off", QRect(available.bottomRight() - QPoint(200, 150), QSize(600, 400)), false},
        {"larger than the screen", QRect(available.topLeft(), available.size() + QSize(200, 200)), false}};
    for (const auto& c : cases) {
      h.window->setGeometry(c.main);
      // QPointer turns null when the search window is deleted, which the Escape check at the end
      // of the loop relies on.
      QPointer<frmSearch> search = h.window->reading()->openSearch();
      QVERIFY(search);
      QVERIFY2(available.contains(search->frameGeometry()), c.where);
      if (c.centred) {
        // An offset such as (3, 4) passes with a Manhattan length of 7.
        const QPoint offset = search->frameGeometry().center() - h.window->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 8,  // the frame is known only once shown
                 qPrintable(QStringLiteral("%1: search %2,%3 %4x%5 main %6,%7 %8x%9")
                                .arg(QLatin1String(c.where))
                                .arg(search->frameGeometry().x())
                                .arg(search->frameGeometry().y())
                                .arg(search->frameGeometry().width())
                                .arg(search->frameGeometry().height())
                                .arg(h.window->frameGeometry().x())
                                .arg(h.window->frameGeometry().y())
                                .arg(h.window->frameGeometry().width())
                                .arg(h.window->frameGeometry().height())));
      }
      // The window must be active before the key click for Escape to reach txtSearch.
      QVERIFY(QTest::qWaitForWindowActive(search));
      QTest::keyClick(search->txtSearch(), Qt::Key_Escape);
      // QTRY polls, since the window may be deleted later through the event loop rather than at
      // once.
      QTRY_VERIFY2(!search, c.where);
    }
  }

  // A result read in its feed's tab turns plain in the search window.
  void resultsFollowReading() {
    const QString id = MainWindowHarness::feedId(1);
    MainWindowHarness h({{"Harbour", "Gazette", id, "http://127.0.0.1:1/g.xml"}});
    FeedItem item;
    item.title = QStringLiteral("Harbour works");
    item.description = QStringLiteral("quay");
    item.link = QStringLiteral("http://example.org/works");
    // The same id is passed to openItem, so that call finds this stored item.
    item.id = clsMD5().GetMD5(item.link);
    item.day = QStringLiteral("01");
    item.month = QStringLiteral("Dec");
    item.year = QStringLiteral("2026");
    item.time = QStringLiteral("07:30:00");
    ItemStore(h.context.paths.itemStore(id)).MergeNewItems({item});
    frmSearch* search = h.window->reading()->openSearch();
    // Searching only after the counts stop building gives the result row a settled bold state to
    // compare against.
    QTRY_VERIFY_WITH_TIMEOUT(!h.window->reading()->counts().building(), 20000);
    search->txtSearch()->setText(QStringLiteral("harbour"));
    search->runSearch();
    QCOMPARE(search->lstResults()->topLevelItemCount(), 1);
    QTreeWidgetItem* row = search->lstResults()->topLevelItem(0);
    // A bold title column marks the result as unread.
    QVERIFY(row->font(1).bold());
    h.window->reading()->openItem(id, ItemRef{item.id, 0});  // shown in its tab: read
    // Polled, since the change reaches the search window after openItem returns; the count check
    // after it shows the row is restyled, not removed.
    QTRY_VERIFY_WITH_TIMEOUT(!search->lstResults()->topLevelItem(0)->font(1).bold(), 20000);
    QCOMPARE(search->lstResults()->topLevelItemCount(), 1);
  }
};

// The .moc include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(SearchPlacementTest)
#include "SearchPlacementTest.moc"
