#include "app/AppContext.h"
#include "app/ui/OpmlTransfer.h"
#include "app/ui/frmMain.h"
#include "feeddb/mFeeds.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/frmAddFeed.h"
#include "support/TestHttpServer.h"
#include "support/ui/MainWindowHarness.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tidewell;
using tidewell::test::MainWindowHarness;
using tidewell::test::TestHttpServer;

namespace {

const QString kWire = MainWindowHarness::feedId(1);

// Works the feed dialog as a user would: the address, OK (validation), the
// category, OK again. The dialog's result.
int subscribe(QDialog& dialog, const QString& url, const QString& category) {
  auto& feed = static_cast<frmAddFeed&>(dialog);
  QSignalSpy validated(&feed, &frmAddFeed::validated);
  feed.txtURL()->setText(url);
  feed.btnOK()->click();
  if (!validated.wait(10000)) return -1;
  if (feed.stage() != QLatin1String("ok")) return dialog.result();
  feed.cmbCategories()->setEditText(category);
  feed.btnOK()->click();
  return dialog.result();
}

int feedCount(const QByteArray& fdb) { return static_cast<int>(fdb.count("<feed ")); }

}  // namespace

class SubscribeTest : public QObject {
  Q_OBJECT

 private slots:
  // The feed dialog refuses an address already subscribed and says where it
  // is; a blank category is asked for instead of failing to be created; a
  // new feed is checked at once and shows its count without F5.
  void feedDialog() {
    TestHttpServer server;
    const QByteArray gazette = MainWindowHarness::fixture("coastal-gazette.xml");
    server.route(QStringLiteral("/wire.xml"), {.body = gazette});
    server.route(QStringLiteral("/evening.xml"), {.body = gazette});
    const QString wire = server.url("/wire.xml").toString();
    MainWindowHarness h({{"News", "Morning Wire", kWire, wire}});

    // The same address, written a little differently.
    QString url = QString(wire).replace(QStringLiteral("http://"), QStringLiteral("HTTP://"));
    QString category = QStringLiteral("Other");
    h.platform.onModal = [&](QDialog& dialog) { return subscribe(dialog, url, category); };
    h.window->mnuFeedsAdd_Click();
    QCOMPARE(h.messages.last().title, QStringLiteral("Already Subscribed"));
    QVERIFY2(h.messages.last().text.contains(QStringLiteral("\"Morning Wire\" in the category \"News\"")),
             qPrintable(h.messages.last().text));
    QCOMPARE(feedCount(h.home.read("feeds.fdb")), 1);

    // A blank category: asked for, nothing stored, the dialog stays.
    url = server.url("/evening.xml").toString();
    category = QString();
    h.messages.clear();
    h.window->mnuFeedsAdd_Click();
    QCOMPARE(h.messages.last().title, QStringLiteral("Category?"));
    for (const QString& title : h.messages.titles()) QVERIFY(title != QStringLiteral("Failed to Create Category!"));
    QCOMPARE(feedCount(h.home.read("feeds.fdb")), 1);

    // A new feed: checked at once, its count shows without F5.
    category = QStringLiteral("News");
    h.window->mnuFeedsAdd_Click();
    QCOMPARE(feedCount(h.home.read("feeds.fdb")), 2);
    const std::optional<FeedRecord> added = mFeeds(h.context.paths, h.messages).FindFeedByUrl(url);
    QVERIFY(added);
    QTRY_COMPARE_WITH_TIMEOUT(CategoryTreeWidget::shownText(h.node(added->id)), QStringLiteral("Coastal Gazette (10)"),
                              20000);
  }

  // An imported feed is checked at once too.
  void importedFeedsAreChecked() {
    TestHttpServer server;
    server.route(QStringLiteral("/tide.xml"), {.body = MainWindowHarness::fixture("coastal-gazette.xml")});
    MainWindowHarness h(QList<test::HarnessFeed>{});
    h.platform.chosenFile =
        h.home.write("list.opml",
                     "<?xml version=\"1.0\"?><opml version=\"2.0\"><head><title>L</title></head><body>"
                     "<outline text=\"Tide\"><outline text=\"Tide Times\" xmlUrl=\"" +
                         server.url("/tide.xml").toString().toUtf8() + "\"/></outline></body></opml>");
    QSignalSpy finished(&h.window->opml(), &OpmlTransfer::importFinished);
    QVERIFY(h.window->opml().importOpml());
    QVERIFY(finished.wait(10000));
    const std::optional<FeedRecord> added =
        mFeeds(h.context.paths, h.messages).FindFeedByUrl(server.url("/tide.xml").toString());
    QVERIFY(added);
    QTRY_VERIFY_WITH_TIMEOUT(
        h.node(added->id) && CategoryTreeWidget::shownText(h.node(added->id)).endsWith(QStringLiteral("(10)")), 20000);
  }
};

QTEST_MAIN(SubscribeTest)
#include "SubscribeTest.moc"
