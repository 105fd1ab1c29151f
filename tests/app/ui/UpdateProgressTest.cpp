#include "app/AppContext.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ReadingController.h"
#include "app/ui/UpdateProgress.h"
#include "app/ui/frmMain.h"
#include "feeds/ui/EnclosureSaver.h"
#include "support/TestHttpServer.h"
#include "support/ui/MainWindowHarness.h"

#include <QDir>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tidewell;
using tidewell::test::MainWindowHarness;
using tidewell::test::TestHttpServer;

class UpdateProgressTest : public QObject {
  Q_OBJECT

 private slots:
  // Update All shows how far it has come beside the status text, with a Stop
  // button; Escape in the window stops the run before its next feed, and the
  // status then says what was done instead of "All feeds updated.".
  void progressAndStop() {
    TestHttpServer server;
    const QByteArray gazette = MainWindowHarness::fixture("coastal-gazette.xml");
    server.route(QStringLiteral("/one.xml"), {.body = gazette});
    server.route(QStringLiteral("/two.xml"), {.body = gazette, .held = true});
    server.route(QStringLiteral("/three.xml"), {.body = gazette, .held = true});
    server.route(QStringLiteral("/four.xml"), {.body = gazette});
    MainWindowHarness h({{"Harbour", "One", MainWindowHarness::feedId(1), server.url("/one.xml").toString()},
                         {"Harbour", "Two", MainWindowHarness::feedId(2), server.url("/two.xml").toString()},
                         {"Harbour", "Three", MainWindowHarness::feedId(3), server.url("/three.xml").toString()},
                         {"Harbour", "Four", MainWindowHarness::feedId(4), server.url("/four.xml").toString()}});
    auto* progress = h.window->findChild<UpdateProgress*>();
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());

    ReadingController* reading = h.window->reading();
    reading->updateAll();
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->bar()->maximum(), 4);
    QCOMPARE(progress->stopButton()->text(), QStringLiteral("Stop"));
    // Two and Three are held; Two's turn comes first.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount("/two.xml"), 1, 20000);
    // The first feed is done; the second one's turn waits for its answer.
    QTRY_COMPARE_WITH_TIMEOUT(progress->bar()->value(), 1, 20000);
    QCOMPARE(h.status(), QStringLiteral("Updating 2 of 4 ..."));

    QTest::keyClick(h.window.get(), Qt::Key_Escape);
    QVERIFY(!progress->stopButton()->isEnabled());
    server.release(QStringLiteral("/two.xml"));
    QTRY_VERIFY_WITH_TIMEOUT(!reading->updating(), 20000);
    QCOMPARE(h.status(), QStringLiteral("Stopped: 2 of 4 feeds updated, 0 failed."));
    QVERIFY(!progress->isVisible());

    // Escape means nothing to a window without a run; the Stop button stops one too.
    QTest::keyClick(h.window.get(), Qt::Key_Escape);
    QCOMPARE(h.status(), QStringLiteral("Stopped: 2 of 4 feeds updated, 0 failed."));
    reading->updateAll();
    QTRY_COMPARE_WITH_TIMEOUT(h.status(), QStringLiteral("Updating 3 of 4 ..."), 20000);
    progress->stopButton()->click();
    server.release(QStringLiteral("/three.xml"));
    QTRY_VERIFY_WITH_TIMEOUT(!reading->updating(), 20000);
    QCOMPARE(h.status(), QStringLiteral("Stopped: 3 of 4 feeds updated, 0 failed."));
    QVERIFY(h.window->menus().mnuToolsExecuteSchedule->isEnabled());
  }

  // The enclosure's progress box names the file and shows its size and
  // speed; its Cancel button and Escape both stop the download, and no part
  // of the file stays behind.
  void enclosureDownloadCancels() {
    const struct {
      const char* name;
      bool escape;
    } cases[] = {{"cancel button", false}, {"escape", true}};
    for (const auto& c : cases) {
      TestHttpServer server;
      server.route(QStringLiteral("/episode.mp3"),
                   {.body = QByteArray(200000, 'a'), .contentType = "audio/mpeg", .stallAfterBytes = 50000});
      MainWindowHarness h(QList<test::HarnessFeed>{});
      const QString folder = h.home.file(QStringLiteral("downloads"));
      QVERIFY(QDir().mkpath(folder));
      const QString target = folder + QStringLiteral("/episode-3.mp3");
      h.messages.answerSaveFile(target);
      EnclosureSaver* saver =
          EnclosureSaver::save(h.context, h.window.get(), &h.platform.manager, server.url("/episode.mp3").toString());
      QVERIFY(saver);
      QSignalSpy finished(saver, &EnclosureSaver::finished);
      QProgressDialog* box = saver->progressBox();
      QTRY_VERIFY_WITH_TIMEOUT(box->value() > 0, 20000);
      const QString label = box->labelText();
      QVERIFY2(label.contains(QStringLiteral("episode-3.mp3")) && label.contains(QStringLiteral("195")) &&
                   label.contains(QStringLiteral("/s")),
               qPrintable(label));
      auto* cancel = box->findChild<QPushButton*>();
      QVERIFY(cancel);
      QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
      if (c.escape) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        cancel->click();
      }
      QVERIFY2(finished.count() == 1 || finished.wait(5000), c.name);
      QVERIFY(!box->isVisible());
      QVERIFY2(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty(), c.name);
      for (const QString& text : h.messages.texts()) QVERIFY2(!text.contains(QStringLiteral("saved")), c.name);
    }
  }
};

QTEST_MAIN(UpdateProgressTest)
#include "UpdateProgressTest.moc"
