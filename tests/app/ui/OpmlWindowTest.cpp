/*
 * Checks OPML import and export as started from the main window. Each test builds a Harness with a
 * temporary home, scripted message boxes and a fake platform whose chosenFile answers the
 * open-file dialog, then loads a frmMain. A local TestHttpServer answers the feed URLs that the
 * OPML list names. Import runs on while the window goes on, so tests wait on
 * OpmlTransfer::importFinished, whose first argument tells whether the import completed. Results
 * are then read back by converting the feeds database to an OPML outline, and by checking the
 * single summary box.
 */
#include "app/AppContext.h"
#include "app/ui/MainMenus.h"
#include "app/ui/OpmlTransfer.h"
#include "app/ui/frmMain.h"
#include "feeddb/FeedsDocument.h"
#include "feeddb/OpmlDocument.h"
#include "feeddb/mFeeds.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"
#include "support/ui/FakePlatform.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace tidewell;
using tidewell::test::ScriptedMessages;
using tidewell::test::TempHome;
using tidewell::test::TestHttpServer;

namespace {

// Minimal RSS 2.0 with one item; the title is spliced in raw, and an empty one is used where the
// title does not matter.
QByteArray rss(const QByteArray& title) {
  return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
         "</title><item><title>One</title><link>http://127.0.0.1/1</link></item></channel></rss>";
}

struct Harness {
  // Members are built in declaration order (home, messages, then context), so home and messages
  // already exist when context is constructed from them; the window is only built in the body,
  // after platform.
  Harness() : context(home.paths(), home.userStore(), messages) {
    // English is set so the message texts the tests compare are in that language.
    context.userStore.setUserValue("Settings", "Language", "English");
    context.userStore.setUserValue("Settings", "showHelp", "0");
    context.settings.SetConfirmClose(false);
    window = std::make_unique<frmMain>(context, platform);
    window->Form_Load();
  }
  // Wraps the given outlines in an OPML 2.0 body, writes them to list.opml in the temporary home
  // and returns that file's path.
  QString list(const QByteArray& outlines) {
    return home.write("list.opml", "<?xml version=\"1.0\"?><opml version=\"2.0\"><head><title>L</title></head><body>" +
                                       outlines + "</body></opml>");
  }
  // Returns the number of feeds in the named category as the feeds database now holds them, or -1
  // when no category has that name, so a missing category is told apart from an empty one.
  int feedsIn(const QString& category) {
    OpmlOutline outline = OpmlDocument::FromFeedsDb(context.paths.feedsDb(), messages).value();
    for (const OpmlCategory& c : outline.categories)
      if (c.name == category) return static_cast<int>(c.feeds.size());
    return -1;
  }

  TempHome home;
  ScriptedMessages messages;
  AppContext context;
  tidewell::test::FakePlatform platform;
  std::unique_ptr<frmMain> window;
};

}  // namespace

class OpmlWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void importFromTheFileMenuSummarisesWhatHappened() {
    TestHttpServer server;
    // Two real feeds and one HTML page; the page is not a feed and is expected to be refused.
    server.route("/a.xml", {.body = rss("Alpha")});
    server.route("/b.xml", {.body = rss("Beta")});
    server.route("/page", {.body = "<html><body>not a feed</body></html>", .contentType = "text/html"});
    Harness h;
    const QByteArray a = server.url("/a.xml").toString().toUtf8();
    const QByteArray b = server.url("/b.xml").toString().toUtf8();
    const QByteArray page = server.url("/page").toString().toUtf8();
    // Four outlines in "Tide": A, B, P and "A again" with A's URL, giving the expected 2 added (A,
    // B), 1 skipped as already subscribed ("A again") and 1 refused (P).
    const QString path = h.list("<outline text=\"Tide\"><outline text=\"A\" xmlUrl=\"" + a +
                                "\"/><outline text=\"B\" xmlUrl=\"" + b + "\"/><outline text=\"P\" xmlUrl=\"" + page +
                                "\"/><outline text=\"A again\" xmlUrl=\"" + a + "\"/></outline>");
    h.platform.chosenFile = path;
    int progressShown = 0;
    // Counts emissions of progressShown, so the test can check that a single progress dialog is
    // shown.
    connect(&h.window->opml(), &OpmlTransfer::progressShown, this, [&] { ++progressShown; });

    QSignalSpy finished(&h.window->opml(), &OpmlTransfer::importFinished);
    auto* import = h.window->findChild<QAction*>("mnuFileImportOpml");
    import->trigger();
    // The progress dialog is already shown when trigger() returns, while the checks themselves
    // finish later.
    QCOMPARE(progressShown, 1);
    // The window goes on while the feeds are checked; a second import waits for this one.
    QVERIFY(!import->isEnabled());
    QVERIFY(finished.wait(20000));
    // The first argument of importFinished is true for an import that ran to the end.
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(import->isEnabled());
    // Only A and B end up in "Tide"; the duplicate and the refused page add nothing.
    QCOMPARE(h.feedsIn("Tide"), 2);
    // Exactly one message box, the summary, is expected for the whole import.
    QCOMPARE(h.messages.texts().size(), 1);
    const QString summary = h.messages.texts().first();
    QVERIFY2(summary.startsWith("2 added, 1 skipped as already subscribed, 1 refused."), qPrintable(summary));
    QVERIFY2(summary.contains("\nP: "), qPrintable(summary));  // the refused feed by name, with its reason
  }

  void aFullCategoryIsSaidOnceInTheSummary() {
    TestHttpServer server;
    // An empty channel title is enough here, since only the number of feeds that fit is checked.
    server.route("/t.xml", {.body = rss("")});
    Harness h;
    // "Full" can take one more feed; the list brings three.
    QByteArray db = "<categories><category name=\"Full\">";
    // kMaxChildren - 1 feeds fill "Full" to one below its limit, so exactly one of the three new
    // feeds can fit.
    for (int i = 0; i < FeedsDocument::kMaxChildren - 1; ++i) {
      // Each id is the index padded to eight digits plus a fixed tail, so every generated feed has
      // a distinct id.
      db += "<feed name=\"F" + QByteArray::number(i) + "\" type=\"0\" id=\"" +
            QByteArray::number(i).rightJustified(8, '0') + "-0000-4000-8000-000000000000\">http://127.0.0.1:9/" +
            QByteArray::number(i) + "</feed>";
    }
    // The feeds database is written after the Harness has loaded the window; feedsIn reads it back
    // from disk.
    h.home.write("feeds.fdb", db + "</category></categories>");
    QByteArray outlines;
    // The three URLs differ only by their query, so none of them counts as already subscribed to
    // another.
    for (int i = 0; i < 3; ++i) {
      outlines += "<outline text=\"New " + QByteArray::number(i) + "\" xmlUrl=\"" +
                  server.url("/t.xml").toString().toUtf8() + "?" + QByteArray::number(i) + "\"/>";
    }
    h.platform.chosenFile = h.list("<outline text=\"Full\">" + outlines + "</outline>");
    QSignalSpy finished(&h.window->opml(), &OpmlTransfer::importFinished);
    // Calls the import directly instead of through the menu; it returns true once the import has
    // started.
    QVERIFY(h.window->opml().importOpml());
    // A longer wait than in the other tests, with the category already holding thousands of feeds.
    QVERIFY(finished.wait(60000));
    // One feed was added, which brings "Full" to exactly kMaxChildren.
    QCOMPARE(h.feedsIn("Full"), FeedsDocument::kMaxChildren);
    // One box: the summary, naming the full category once.
    QCOMPARE(h.messages.texts().size(), 1);
    const QString summary = h.messages.texts().first();
    // 1 added and 2 refused: the two feeds that found no room.
    QVERIFY2(summary.startsWith("1 added, 0 skipped as already subscribed, 2 refused."), qPrintable(summary));
    // The full category is reported in a single line for both feeds, not once per feed.
    QCOMPARE(summary.count("did not fit"), 1);
    QVERIFY2(
        summary.contains("2 feeds did not fit in the category \"Full\": a category holds no more than 32767 feeds."),
        qPrintable(summary));
  }

  void cancelledImportAddsNothing() {
    TestHttpServer server;
    server.route("/a.xml", {.body = rss("Alpha")});
    // /never stalls and gives no answer, so N is still pending when the import is cancelled.
    server.route("/never", {.stall = true});
    Harness h;
    const QString path =
        h.list("<outline text=\"Tide\"><outline text=\"A\" xmlUrl=\"" + server.url("/a.xml").toString().toUtf8() +
               "\"/><outline text=\"N\" xmlUrl=\"" + server.url("/never").toString().toUtf8() + "\"/></outline>");
    h.platform.chosenFile = path;
    // Cancelled as soon as the answered feed is checked, while the other still waits.
    connect(&h.window->opml(), &OpmlTransfer::progressShown, this, [](QProgressDialog* progress) {
      // The timer is a child of the dialog and goes away with it; with an interval of 0 it polls
      // on each turn of the event loop, and cancels once the progress value reaches 1, after A has
      // been checked.
      QTimer* poll = new QTimer(progress);
      connect(poll, &QTimer::timeout, progress, [progress] {
        if (progress->value() >= 1) emit progress->canceled();  // as the Cancel button does
      });
      poll->start(0);
    });
    QSignalSpy finished(&h.window->opml(), &OpmlTransfer::importFinished);
    QVERIFY(h.window->opml().importOpml());
    QVERIFY(finished.wait(20000));
    // importFinished carries false for a cancelled import.
    QCOMPARE(finished.first().first().toBool(), false);
    // -1: the "Tide" category was never created, so even A was not kept.
    QCOMPARE(h.feedsIn("Tide"), -1);
    QCOMPARE(h.messages.texts(), QStringList{"The import was cancelled; nothing was imported."});
  }

  void exportWritesTheListAndSaysSo() {
    Harness h;
    const QString target = h.home.file("out.opml");
    // The scripted save-file dialog answers with this path when the export asks where to write.
    h.messages.answerSaveFile(target);
    h.window->findChild<QAction*>("mnuFileExportOpml")->trigger();
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The written file is parsed back, and its categories and feeds are counted to build the
    // message text the export is expected to show.
    const Result<OpmlOutline> outline = OpmlDocument::Parse(written.readAll());
    QVERIFY(outline.ok());
    int feeds = 0;
    for (const OpmlCategory& c : outline.value().categories) feeds += static_cast<int>(c.feeds.size());
    QCOMPARE(h.messages.last().text, QStringLiteral("%1 categories with %2 feeds written to %3.")
                                         .arg(outline.value().categories.size())
                                         .arg(feeds)
                                         .arg(target));
  }
};

QTEST_MAIN(OpmlWindowTest)
#include "OpmlWindowTest.moc"
