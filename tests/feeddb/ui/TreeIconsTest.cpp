#include "app/AppContext.h"
#include "feeddb/FeedRecord.h"
#include "feeddb/mFeeds.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeHost.h"
#include "feeddb/ui/TreeIcons.h"
#include "feeds/FeedIconImage.h"
#include "feeds/FeedOptions.h"
#include "support/AppFixture.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using namespace tidewell;
using tidewell::test::AppFixture;
using tidewell::test::TestHttpServer;

namespace {

const QString kDaily = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString kGadgets = QStringLiteral("66666666-7777-8888-9999-AAAAAAAAAAAA");
const QString kLater = QStringLiteral("BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF");
const QRgb kRed = qRgb(230, 0, 0);
const QRgb kBlue = qRgb(0, 0, 220);

QByteArray icoOf(QRgb color) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "ico");
  return bytes;
}

class NoHost : public TreeHost {
 public:
  bool IsFeedOpen(const QString&, bool) override { return false; }
  void OpenFeedWindow(const QString&, const QString&, const QString&, FeedType, bool) override {}
  void popupFeedMenu(const QPoint&) override {}
  void popupCategoryMenu(const QPoint&) override {}
  void setNewFeedEnabled(bool) override {}
};

// Two sites on one test server: /daily/ and /gadgets/, each with a feed.
struct Harness : AppFixture {
  Harness() {
    server.route("/daily/feed.xml", {.body = "<rss version=\"2.0\"><channel><title>Daily</title><image><url>"
                                             "/daily/icon.ico</url></image></channel></rss>"});
    server.route("/daily/icon.ico", {.body = icoOf(kRed), .contentType = "image/x-icon"});
    server.route("/gadgets/feed.xml", {.body = "<rss version=\"2.0\"><channel><title>G</title></channel></rss>"});
    home.write(QStringLiteral("feeds.fdb"),
               "<categories><category name=\"News\"><feed name=\"Daily\" type=\"0\" id=\"" + kDaily.toUtf8() + "\">" +
                   url("/daily/feed.xml") + "</feed><feed name=\"Gadgets\" type=\"1\" id=\"" + kGadgets.toUtf8() +
                   "\">" + url("/gadgets/feed.xml") + "</feed></category></categories>");
    tree = std::make_unique<CategoryTreeWidget>(context, host);
    tree->LoadCategories();
  }
  QByteArray url(const char* path) const { return server.url(QString::fromLatin1(path)).toString().toUtf8(); }
  // The feed's check through the program's queue, as a window makes it:
  // what it read of the feed's icon.
  FeedIconHints check(const QString& feedId) {
    const QTreeWidgetItem* node = tree->findKey(feedId);
    FeedCheckRequest request;
    request.url = CategoryTreeWidget::tagOf(node);
    request.type = CategoryTreeWidget::feedTypeOf(node);
    request.storePath = context.paths.itemStore(feedId);
    request.testConnectivity = false;
    std::optional<FeedIconHints> hints;
    context.checks.submit(request, CheckQueue::Priority::Interactive, tree.get(),
                          [&hints](const FeedCheckResult& result) { hints = result.icon; });
    if (!QTest::qWaitFor([&hints] { return hints.has_value(); }, 30000)) qFatal("the check never ended");
    return *hints;
  }
  // The colour in the middle of a feed's icon as the tree draws it.
  QRgb shown(const QString& feedId) const {
    const QTreeWidgetItem* node = tree->findKey(feedId);
    const QImage drawn = node->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    return drawn.pixel(drawn.width() / 2, drawn.height() / 2);
  }
  bool showsTypeIcon(const QString& feedId) const {
    const QTreeWidgetItem* node = tree->findKey(feedId);
    return node->icon(0).pixmap(16, 16).toImage() ==
           CategoryTreeWidget::imageIcon(CategoryTreeWidget::imageOf(node)).pixmap(16, 16).toImage();
  }

  TestHttpServer server;
  NoHost host;
  std::unique_ptr<CategoryTreeWidget> tree;
};

}  // namespace

class TreeIconsTest : public QObject {
  Q_OBJECT

 private slots:
  void theTreeShowsTheStoredIcon() {
    Harness h;
    QVERIFY(h.showsTypeIcon(kDaily));
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(kBlue);
    QVERIFY(FeedIconImage::save(blue, h.context.paths.feedIcon(kDaily)));
    h.tree->LoadCategories();
    QCOMPARE(h.shown(kDaily), kBlue);
    QVERIFY(h.showsTypeIcon(kGadgets));
    // A damaged file is no icon.
    h.home.write(QStringLiteral("Icons/") + kGadgets + QStringLiteral(".png"), "not a picture");
    h.tree->showFeedIcon(kGadgets);
    QVERIFY(h.showsTypeIcon(kGadgets));
  }

  void aCheckedFeedGetsItsIconOnce() {
    Harness h;
    QNetworkAccessManager manager;
    TreeIcons icons(h.context, *h.tree, &manager);
    QSignalSpy fetched(&icons.icons(), &FeedIcons::fetched);
    // The feeds of the first load wait for a check.
    QVERIFY(!icons.icons().busy());

    icons.feedChecked(kDaily, h.check(kDaily));
    QVERIFY(fetched.wait(30000));
    QCOMPARE(h.shown(kDaily), kRed);

    // A site without any icon: the failure is silent and not repeated in this run.
    icons.feedChecked(kGadgets, h.check(kGadgets));
    QVERIFY(fetched.wait(30000));
    QVERIFY(!fetched.last().at(1).value<FeedIconResult>().found);
    QVERIFY(h.showsTypeIcon(kGadgets));
    icons.feedChecked(kGadgets, {});
    icons.feedChecked(kDaily, {});
    QVERIFY(!icons.icons().busy());
    // Each feed was read by its check alone.
    QCOMPARE(h.server.hits(QStringLiteral("/daily/feed.xml")), 1);
    QCOMPARE(h.server.hits(QStringLiteral("/gadgets/feed.xml")), 1);
    QCOMPARE(h.server.hits(QStringLiteral("/daily/icon.ico")), 1);
    QVERIFY(h.messages.empty());
  }

  // An added feed is checked at once (the feed dialog, an OPML import); its
  // icon comes from that check, not from a download of its own.
  void anAddedFeedGetsItsIcon() {
    Harness h;
    QNetworkAccessManager manager;
    TreeIcons icons(h.context, *h.tree, &manager);
    QSignalSpy fetched(&icons.icons(), &FeedIcons::fetched);
    h.server.route("/later/feed.xml", {.body = "<rss version=\"2.0\"><channel><title>L</title></channel></rss>"});
    h.server.route("/favicon.ico", {.body = icoOf(kBlue)});
    FeedRecord record{QStringLiteral("News"), QString::fromUtf8(h.url("/later/feed.xml")), FeedType::RSS, kLater,
                      QStringLiteral("Later")};
    QVERIFY(mFeeds(h.context.paths, h.context.messages).AddFeed(record));
    h.tree->LoadCategories();
    QVERIFY(!icons.icons().busy());
    icons.feedChecked(kLater, h.check(kLater));
    QVERIFY(fetched.wait(30000));
    QCOMPARE(h.server.hits(QStringLiteral("/later/feed.xml")), 1);
    QCOMPARE(fetched.first().at(0).toString(), kLater);
    QCOMPARE(h.shown(kLater), kBlue);
    QCOMPARE(fetched.size(), 1);  // the feeds already there were left alone
  }

  // An icon is a remote picture: with "Load remote pictures" off, for all
  // feeds or for one, no server is asked for the feed's picture, its site's
  // page or /favicon.ico; a feed's own choice wins either way.
  void iconsFollowTheRemotePicturesSetting() {
    Harness h;
    h.server.route("/favicon.ico", {.body = icoOf(kBlue)});
    QNetworkAccessManager manager;
    TreeIcons icons(h.context, *h.tree, &manager);
    QSignalSpy fetched(&icons.icons(), &FeedIcons::fetched);
    // What the feeds' checks read (the checks are not this test's).
    const FeedIconHints daily{QUrl(QString::fromUtf8(h.url("/daily/icon.ico"))), {}};
    h.context.settings.remotePictures = 0;
    icons.feedChecked(kDaily, daily);
    icons.feedChecked(kGadgets, {});
    QVERIFY(!icons.icons().busy());
    QCOMPARE(static_cast<int>(h.server.requests().size()), 0);

    // Off for all, on for Gadgets: only Gadgets is fetched.
    QVERIFY(FeedOptions(h.context.paths.itemStore(kGadgets)).setRemotePictures(true));
    icons.feedChecked(kDaily, daily);
    icons.feedChecked(kGadgets, {});
    QVERIFY(fetched.wait(30000));
    QCOMPARE(fetched.size(), 1);
    QCOMPARE(fetched.first().at(0).toString(), kGadgets);
    QCOMPARE(h.server.hits(QStringLiteral("/daily/feed.xml")) + h.server.hits(QStringLiteral("/daily/icon.ico")), 0);

    // On for all, off for Daily: Daily stays quiet.
    h.context.settings.remotePictures = 1;
    QVERIFY(FeedOptions(h.context.paths.itemStore(kDaily)).setRemotePictures(false));
    icons.feedChecked(kDaily, daily);
    QVERIFY(!icons.icons().busy());
    for (const TestHttpServer::Request& request : h.server.requests()) QVERIFY(!request.path.startsWith("/daily/"));
  }
};

QTEST_MAIN(TreeIconsTest)
#include "TreeIconsTest.moc"
