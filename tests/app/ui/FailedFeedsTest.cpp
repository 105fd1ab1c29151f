/*
 * Drives the main window through MainWindowHarness against a TestHttpServer with a good feed, one
 * answering 404 and one refused connection, and checks how failed checks show. After each Update
 * All it reads the status bar, the tree nodes' ErrorRole, tooltip and accessible text, red pixels
 * drawn in a node's row, the FeedErrors file and the JSON of the command line's list and unread.
 * redPixels looks at the tree as drawn and feedsById pulls feeds out of the JSON wherever they
 * sit. A second slot writes an error into the file and restarts the window.
 */
#include "app/AppContext.h"
#include "app/ui/frmMain.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeds/FeedErrors.h"
#include "support/CliRunner.h"
#include "support/TestHttpServer.h"
#include "support/ui/MainWindowHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidgetItem>
#include <QtTest>

using namespace tidewell;
using tidewell::test::HarnessFeed;
using tidewell::test::MainWindowHarness;
using tidewell::test::TestHttpServer;

namespace {

// Ids handed out by the harness; the three feeds are told apart by these.
const QString kGazette = MainWindowHarness::feedId(1);
const QString kGone = MainWindowHarness::feedId(2);
const QString kRefused = MainWindowHarness::feedId(3);

// Red pixels of the warning sign within a node's row (the picture's corner).
int redPixels(CategoryTreeWidget* tree, QTreeWidgetItem* node) {
  // Grabs the viewport and scans the node's row from its left edge for the row's height plus 24
  // pixels, stopping at the row's right edge; a row 20 high at x=40 scans x from 40 to 83.
  const QImage shot = tree->viewport()->grab().toImage();
  const QRect row = tree->visualItemRect(node);
  int red = 0;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left(); x < row.left() + row.height() + 24 && x <= row.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // A pixel counts as red only when red is above 150 and green and blue are both below 60.
      if (c.red() > 150 && c.green() < 60 && c.blue() < 60) ++red;
    }
  }
  return red;
}

// The feeds of a command's JSON by id, wherever they are listed.
QHash<QString, QJsonObject> feedsById(const QJsonValue& value) {
  // Walks arrays and objects at any depth; an object holding both "id" and "lastError" is taken as
  // a feed, and a feed found twice keeps the one found last.
  QHash<QString, QJsonObject> feeds;
  if (value.isArray()) {
    for (const QJsonValue entry : value.toArray()) feeds.insert(feedsById(entry));
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("id")) && object.contains(QStringLiteral("lastError"))) {
      feeds.insert(object.value(QStringLiteral("id")).toString(), object);
    }
    for (const QJsonValue inner : object) feeds.insert(feedsById(inner));
  }
  return feeds;
}

}  // namespace

class FailedFeedsTest : public QObject {
  Q_OBJECT

 private slots:
  // Update All over one good feed, one answering 404 and one refused: the
  // status bar counts the failures, the failed feeds carry the warning sign
  // with the reason and time as tooltip and spoken name, FeedErrors.json and
  // the command line name them; a later good answer takes the mark away.
  void failedFeedsAreMarkedAndCounted() {
    TestHttpServer server;
    server.route(QStringLiteral("/gazette.xml"), {.body = MainWindowHarness::fixture("coastal-gazette.xml")});
    server.route(QStringLiteral("/gone.xml"),
                 {.status = 404, .body = "<html><body>Not here</body></html>", .contentType = "text/html"});
    MainWindowHarness h({{"Harbour", "Coastal Gazette", kGazette, server.url("/gazette.xml").toString()},
                         {"Harbour", "Gone Gazette", kGone, server.url("/gone.xml").toString()},
                         {"Tech", "Refusing Radio", kRefused, TestHttpServer::refusingUrl("/radio.xml").toString()}});
    // All three feeds count as updated; two of them failed.
    QVERIFY(h.updateAll());
    QCOMPARE(h.status(), QStringLiteral("3 feeds updated, 2 failed."));

    CategoryTreeWidget* tree = h.tree();
    QTreeWidgetItem* gazette = h.node(kGazette);
    QTreeWidgetItem* gone = h.node(kGone);
    QTreeWidgetItem* refused = h.node(kRefused);
    QCOMPARE(gone->data(0, CategoryTreeWidget::ErrorRole).toString(), QStringLiteral("Server answered 404 Not Found"));
    QVERIFY(!refused->data(0, CategoryTreeWidget::ErrorRole).toString().isEmpty());
    QVERIFY(gazette->data(0, CategoryTreeWidget::ErrorRole).toString().isEmpty());
    const QString tip = gone->data(0, Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(server.url("/gone.xml").toString()) && tip.contains("Last check failed (") &&
                 tip.contains("Server answered 404 Not Found"),
             qPrintable(tip));
    // The tooltip carries today's date in the locale's short format.
    QVERIFY2(tip.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)), qPrintable(tip));
    QVERIFY(gone->data(0, Qt::AccessibleTextRole).toString().contains("Server answered 404 Not Found"));
    QVERIFY(!gazette->data(0, Qt::AccessibleTextRole).toString().contains("failed"));
    // More than 4 red pixels counts as the sign drawn; the good feed's row must have none.
    QVERIFY(redPixels(tree, gone) > 4);
    QCOMPARE(redPixels(tree, gazette), 0);

    // The file and the command line.
    const FeedErrors file(h.context.paths.file(FeedErrors::kFileName));
    // Polls for up to 20 seconds until the file holds both failed feeds.
    QTRY_COMPARE_WITH_TIMEOUT(file.load().size(), 2, 20000);
    QCOMPARE(file.load().value(kGone).message, QStringLiteral("Server answered 404 Not Found"));
    for (const char* command : {"list", "unread"}) {
      // The command line reads the harness's home; both commands must list all three feeds with
      // lastError, null for the good feed.
      const test::CliRun run = test::runCli({"--home", h.home.path(), command, "--json"});
      QCOMPARE(run.exitCode, 0);
      const QHash<QString, QJsonObject> feeds = feedsById(QJsonDocument::fromJson(run.out).object());
      QCOMPARE(feeds.size(), 3);
      const QJsonObject error = feeds.value(kGone).value("lastError").toObject();
      QCOMPARE(error.value("message").toString(), QStringLiteral("Server answered 404 Not Found"));
      // The error's ISO time must fall on today's UTC date.
      QCOMPARE(QDateTime::fromString(error.value("time").toString(), Qt::ISODate).date(),
               QDateTime::currentDateTimeUtc().date());
      QVERIFY(feeds.value(kGazette).value("lastError").isNull());
      QVERIFY(!feeds.value(kRefused).value("lastError").toObject().value("message").toString().isEmpty());
    }

    // The server is back: the mark goes, in the tree and in the file.
    server.route(QStringLiteral("/gone.xml"), {.body = MainWindowHarness::fixture("coastal-gazette.xml")});
    QVERIFY(h.updateAll());
    QCOMPARE(h.status(), QStringLiteral("3 feeds updated, 1 failed."));
    QVERIFY(gone->data(0, CategoryTreeWidget::ErrorRole).toString().isEmpty());
    QVERIFY(!gone->data(0, Qt::ToolTipRole).toString().contains("failed"));
    QCOMPARE(redPixels(tree, gone), 0);
    // The file drops the recovered feed and keeps the refused one.
    QTRY_COMPARE_WITH_TIMEOUT(file.load().size(), 1, 20000);
    QVERIFY(file.load().contains(kRefused));
  }

  // A window started later shows the marks the file keeps.
  void marksComeBackFromTheFile() {
    // A feed on port 1 whose node starts without a mark.
    MainWindowHarness h({{"Harbour", "Gone Gazette", kGone, "http://127.0.0.1:1/gone.xml"}});
    QVERIFY(h.node(kGone)->data(0, CategoryTreeWidget::ErrorRole).toString().isEmpty());
    const FeedError error{QStringLiteral("Server answered 410 Gone"), QDateTime::currentDateTimeUtc()};
    // The error goes straight into the file; the restarted window must show it on the node.
    QVERIFY(FeedErrors(h.context.paths.file(FeedErrors::kFileName)).update({{kGone, error}}));
    h.restart();
    QCOMPARE(h.node(kGone)->data(0, CategoryTreeWidget::ErrorRole).toString(), error.message);
  }
};

QTEST_MAIN(FailedFeedsTest)
#include "FailedFeedsTest.moc"
