/*
 * Checks the reading side of the main window: unread counts and bold labels in the category tree,
 * read marks from viewers and menus, scheduled and manual checks, site icons, next-unread
 * navigation, the filter and search query language, stars and the Starred node, saved layout, tree
 * keys and stopping an update run. The Harness writes a feeds database with "Harbour" (Coastal
 * Gazette, Tide Talk) and "Tech" (Gadget Weekly), seeds three Gazette items and two Tide items,
 * and leaves Gadget's store empty. It then shows the window and waits for the item index to be
 * built. Its helpers read tree labels by key, open a viewer and wait for its load, list visible
 * rows and read stores back as raw text.
 */
#include "app/AppContext.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmSearch.h"
#include "core/clsMD5.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeddb/ui/TreeIcons.h"
#include "feeds/ItemStore.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/ViewerReading.h"
#include "feeds/ui/frmViewFeed.h"
#include "scheduler/mScheduler.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"
#include "support/ui/FakePlatform.h"
#include "support/ui/ViewerLoad.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace tidewell;
using tidewell::test::ScriptedMessages;
using tidewell::test::TempHome;
using tidewell::test::TestHttpServer;

namespace {

// Fixed ids, so tests can find tree nodes by key and store files by name.
const QString kGazette = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString kTide = QStringLiteral("BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF");
const QString kGadget = QStringLiteral("66666666-7777-8888-9999-AAAAAAAAAAAA");
// Gadget Weekly's answer when one new item is all a test needs.
const QByteArray kOnePhone =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>G</title>"
    "<item><title>Phone</title><link>http://example.org/phone</link>"
    "<pubDate>Mon, 02 Feb 2026 09:00:00 GMT</pubDate><description>d</description></item></channel></rss>";

// The day is padded to two digits (3 gives "03"), and the body goes into the description, which
// the filter and search cases match against.
FeedItem item(const QString& title, const QString& body, int day) {
  FeedItem it;
  it.title = title;
  it.description = body;
  it.link = QStringLiteral("http://example.org/") + title;
  it.id = clsMD5().GetMD5(it.link);
  it.day = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
  it.month = QStringLiteral("Feb");
  it.year = QStringLiteral("2026");
  it.time = QStringLiteral("07:30:00");
  return it;
}

struct Harness {
  // Gadget's URL is written into the feeds database; tests that need Gadget checked pass a URL
  // from their own server.
  explicit Harness(const QString& gadgetUrl = QStringLiteral("http://127.0.0.1:1/gadgets.xml"))
      : context(home.paths(), home.userStore(), messages) {
    context.userStore.setUserValue("Settings", "Language", "English");
    context.userStore.setUserValue("Settings", "showHelp", "0");
    context.settings.SetConfirmClose(false);
    // The Gadget URL is placed in XML text, so any "&" is escaped as "&amp;" before it is written.
    home.write(
        QStringLiteral("feeds.fdb"),
        "<categories><category name=\"Harbour\"><feed name=\"Coastal Gazette\" type=\"0\" id=\"" + kGazette.toUtf8() +
            "\">http://127.0.0.1:1/gazette.xml</feed><feed name=\"Tide Talk\" type=\"0\" "
            "id=\"" +
            kTide.toUtf8() +
            "\">http://127.0.0.1:1/talk.xml</feed></category><category name=\"Tech\"><feed "
            "name=\"Gadget Weekly\" type=\"0\" id=\"" +
            kGadget.toUtf8() + "\">" + gadgetUrl.toUtf8().replace("&", "&amp;") + "</feed></category></categories>");
    // Days 3, 2 and 1 put Harbour works, Élection and Fog in newest-first order, the order the
    // filter cases list them in.
    merge(kGazette, {item(QStringLiteral("Harbour works"), QStringLiteral("<p>The <i>quay</i> is closed</p>"), 3),
                     item(QStringLiteral("Élection"), QStringLiteral("Town council vote"), 2),
                     item(QStringLiteral("Fog"), QStringLiteral("Fog over the quay"), 1)});
    // Tide's items are dated 4 and 1, so Spring tides comes first; together with Gazette,
    // "Harbour" starts with 5 unread.
    merge(kTide, {item(QStringLiteral("Spring tides"), QStringLiteral("High water at noon"), 4),
                  item(QStringLiteral("Neap tides"), QStringLiteral("Low range"), 1)});
    // The window is built only after the stores are merged, so its first index and counts include
    // these items.
    window = std::make_unique<frmMain>(context, platform);
    window->resize(1100, 700);
    window->Form_Load();
    window->show();
    // A new index fills in while the window runs.
    if (!QTest::qWaitFor([this] { return !window->reading()->counts().building(); })) {
      qFatal("the item index was never built");
    }
  }
  void merge(const QString& feed, const FeedItems& items) {
    // Writes straight to the store file, beside the window, so a merge made while the window runs
    // reaches it only through the window noticing the file.
    const ItemStore store(home.paths().itemStore(feed));
    store.MergeNewItems(items);
  }
  CategoryTreeWidget* tree() const { return window->tvCategories(); }
  // Returns an empty string when no tree node has that key.
  QString shown(const QString& key) const {
    const QTreeWidgetItem* node = tree()->findKey(key);
    return node ? CategoryTreeWidget::shownText(node) : QString();
  }
  // A bold label is how the tree shows a feed or category that has unread items.
  bool bold(const QString& key) const { return tree()->findKey(key)->font(0).bold(); }
  // Only the root's direct children are searched, matched by the text in column 0.
  QTreeWidgetItem* category(const QString& name) const {
    QTreeWidgetItem* root = tree()->rootItem();
    for (int i = 0; i < root->childCount(); ++i) {
      if (root->child(i)->text(0) == name) return root->child(i);
    }
    return nullptr;
  }
  frmViewFeed* open(const QString& feedId) {
    const QTreeWidgetItem* node = tree()->findKey(feedId);
    // The last argument is false, unlike the double-click path in siteIconFollowsAFeedsCheck,
    // which passes true to have the feed checked.
    window->OpenFeedWindow(node->text(0), feedId, CategoryTreeWidget::tagOf(node), FeedType::RSS, false);
    frmViewFeed* viewer = window->activeViewer();
    // The viewer's delay timer is stopped so its own timed load does not run alongside the
    // explicit loadFeedAndWait.
    viewer->tmrDelay().stop();
    // Returns nullptr when the load fails, so callers that dereference the result rely on the load
    // succeeding.
    if (!test::loadFeedAndWait(*viewer, true)) return nullptr;
    return viewer;
  }
  // Returns nullptr when no row has that title.
  QTreeWidgetItem* rowTitled(frmViewFeed* viewer, const QString& title) const {
    QTreeWidget* list = viewer->lstItems();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      if (list->topLevelItem(i)->text(frmViewFeed::ColTitle) == title) return list->topLevelItem(i);
    }
    return nullptr;
  }
  // Hidden rows are skipped, which is how the filter tests see what the filter left.
  static QStringList visibleTitles(frmViewFeed* viewer) {
    QStringList titles;
    QTreeWidget* list = viewer->lstItems();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      if (!list->topLevelItem(i)->isHidden()) titles << list->topLevelItem(i)->text(frmViewFeed::ColTitle);
    }
    return titles;
  }
  // Reads the raw store file Data/<id>.fdb, so tests can look for its status and starred
  // attributes.
  QByteArray storeText(const QString& feed) const {
    return home.read(QStringLiteral("Data/") + feed + QStringLiteral(".fdb"));
  }
  // Does nothing unless TIDEWELL_SCREENSHOT_DIR is set; pending events are processed first so the
  // grab shows the latest state.
  void screenshot(QWidget* widget, const QString& name) const {
    const QString dir = qEnvironmentVariable("TIDEWELL_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QCoreApplication::processEvents();
    widget->grab().save(QDir(dir).filePath(name));
  }

  // This order is the construction order: home and messages come before context, and window comes
  // last.
  TempHome home;
  ScriptedMessages messages;
  AppContext context;
  tidewell::test::FakePlatform platform;
  std::unique_ptr<frmMain> window;
};

}  // namespace

class ReadingWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void countsFollowAViewersReadMark() {
    Harness h;
    // 3 unread Gazette items give the "(3)" and the bold label; "Harbour" sums 3 + 2 = 5, and the
    // root does the same over every feed.
    QCOMPARE(h.shown(kGazette), QStringLiteral("Coastal Gazette (3)"));
    QVERIFY(h.bold(kGazette));
    QCOMPARE(h.shown(CategoryTreeWidget::keyOf(h.category(QStringLiteral("Harbour")))), QStringLiteral("Harbour (5)"));
    QCOMPARE(h.shown(QStringLiteral("main")), QStringLiteral("Subscribed Feeds (5)"));
    // Gadget has no store yet, so it has no count and is not bold.
    QCOMPARE(h.shown(kGadget), QStringLiteral("Gadget Weekly"));  // nothing stored yet
    QVERIFY(!h.bold(kGadget));
    h.screenshot(h.window.get(), QStringLiteral("reading-tree-counts.png"));

    frmViewFeed* viewer = h.open(kGazette);
    QCOMPARE(viewer->lstItems()->topLevelItemCount(), 3);
    // Down the list with the keyboard: the preview follows and marks read.
    viewer->lstItems()->setFocus();
    // Making the first row current previews it and marks it read (3 to 2); Down does the same for
    // the second (2 to 1), and the root drops from 5 to 3.
    viewer->lstItems()->setCurrentItem(viewer->lstItems()->topLevelItem(0));
    QTRY_COMPARE(h.shown(kGazette), QStringLiteral("Coastal Gazette (2)"));
    QTest::keyClick(viewer->lstItems(), Qt::Key_Down);
    QTRY_COMPARE(h.shown(kGazette), QStringLiteral("Coastal Gazette (1)"));
    QCOMPARE(h.shown(QStringLiteral("main")), QStringLiteral("Subscribed Feeds (3)"));
    QVERIFY(!viewer->ucPreview()->isBlank());

    // Mark as Unread puts it back; Mark All as Read clears the feed.
    h.window->reading()->menus().mnuFeedItemUnread->trigger();
    QTRY_COMPARE(h.shown(kGazette), QStringLiteral("Coastal Gazette (2)"));
    h.window->reading()->menus().mnuFeedItemMarkAllRead->trigger();
    QTRY_COMPARE(h.shown(kGazette), QStringLiteral("Coastal Gazette"));
    QVERIFY(!h.bold(kGazette));
    QVERIFY(!h.storeText(kGazette).contains("status=\"0\""));
  }

  void countsFollowAScheduledCheck() {
    TestHttpServer server;
    // The served feed holds two items, Phone and Laptop.
    server.route(QStringLiteral("/gadgets.xml"),
                 {.body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>G</title>"
                          "<item><title>Phone</title><link>http://example.org/phone</link>"
                          "<pubDate>Mon, 02 Feb 2026 09:00:00 GMT</pubDate><description>d</description></item>"
                          "<item><title>Laptop</title><link>http://example.org/laptop</link>"
                          "<pubDate>Sun, 01 Feb 2026 09:00:00 GMT</pubDate><description>d</description></item>"
                          "</channel></rss>"});
    Harness h(server.url(QStringLiteral("/gadgets.xml")).toString());
    QCOMPARE(h.shown(kGadget), QStringLiteral("Gadget Weekly"));
    ScheduleEntry entry;
    entry.feedId = kGadget;
    entry.url = server.url(QStringLiteral("/gadgets.xml")).toString();
    entry.caption = QStringLiteral("Gadget Weekly");
    // One entry for Gadget alone; the two new unread items show as "(2)" on Gadget and on "Tech",
    // and the root goes from 5 to 7.
    QVERIFY(h.window->scheduler().RunScheduledCheck({entry}));
    QTRY_COMPARE(h.shown(kGadget), QStringLiteral("Gadget Weekly (2)"));
    QCOMPARE(h.shown(CategoryTreeWidget::keyOf(h.category(QStringLiteral("Tech")))), QStringLiteral("Tech (2)"));
    QCOMPARE(h.shown(QStringLiteral("main")), QStringLiteral("Subscribed Feeds (7)"));

    // Another program writing a store is seen too (the Data folder is watched).
    h.merge(kTide, {item(QStringLiteral("Storm surge"), QString(), 9)});
    QTRY_COMPARE(h.shown(kTide), QStringLiteral("Tide Talk (3)"));

    // Update All Feeds through the same run; the open viewer shows what arrived.
    frmViewFeed* viewer = h.open(kGadget);
    QCOMPARE(viewer->lstItems()->topLevelItemCount(), 2);
    // The route now serves only Watch; the viewer goes from 2 to 3 rows, so stored items that the
    // feed no longer serves stay listed.
    server.route(QStringLiteral("/gadgets.xml"),
                 {.body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>G</title>"
                          "<item><title>Watch</title><link>http://example.org/watch</link>"
                          "<pubDate>Tue, 03 Feb 2026 09:00:00 GMT</pubDate><description>d</description></item>"
                          "</channel></rss>"});
    // The update runs on after this call: updating() is true at once, and QTRY waits for it to
    // end.
    h.window->reading()->updateFeeds({kGadget});
    QVERIFY(h.window->reading()->updating());
    QTRY_VERIFY(!h.window->reading()->updating());
    QCOMPARE(viewer->lstItems()->topLevelItemCount(), 3);
    QTRY_COMPARE(h.shown(kGadget), QStringLiteral("Gadget Weekly (3)"));

    // A scheduled check while the viewer is open: the viewer lists what it
    // stored at once, an item dated before the last check included.
    viewer->lstItems()->setCurrentItem(h.rowTitled(viewer, QStringLiteral("Phone")));
    server.route(QStringLiteral("/gadgets.xml"),
                 {.body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>G</title>"
                          "<item><title>Watch</title><link>http://example.org/watch</link>"
                          "<pubDate>Tue, 03 Feb 2026 09:00:00 GMT</pubDate><description>d</description></item>"
                          "<item><title>Tablet</title><link>http://example.org/tablet</link>"
                          "<pubDate>Sat, 31 Jan 2026 09:00:00 GMT</pubDate><description>d</description></item>"
                          "</channel></rss>"});
    QVERIFY(h.window->scheduler().RunScheduledCheck({entry}));
    // Rows run newest first (Watch 3 Feb, Phone 2 Feb, Laptop 1 Feb, Tablet 31 Jan), so Tablet is
    // listed although it is dated earlier than the rest, and the current row stays on Phone.
    QCOMPARE(Harness::visibleTitles(viewer), (QStringList{"Watch", "Phone", "Laptop", "Tablet"}));
    QCOMPARE(viewer->lstItems()->currentItem()->text(frmViewFeed::ColTitle), QStringLiteral("Phone"));
    // Phone was read when it was selected: Watch, Laptop and Tablet are unread.
    QTRY_COMPARE(h.shown(kGadget), QStringLiteral("Gadget Weekly (3)"));
  }

  // A checked feed without an icon gets its site's, whichever check it was:
  // the scheduled one, the viewer's or a new feed's; the icon starts from
  // what the check read, so the feed is downloaded once per check.
  void siteIconFollowsAFeedsCheck() {
    TestHttpServer server;
    // The channel's image URL is relative, so the icon is fetched from the same server.
    server.route(QStringLiteral("/gadgets.xml"), {.body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                                                          "<title>G</title><image><url>/g.ico</url></image>"
                                                          "</channel></rss>"});
    // A 16x16 solid blue image is saved as ICO into memory and served as /g.ico, so a blue centre
    // pixel shows the site icon was applied.
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 220));
    QByteArray ico;
    QBuffer buffer(&ico);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "ico");
    server.route(QStringLiteral("/g.ico"), {.body = ico, .contentType = "image/x-icon"});
    const QString url = server.url(QStringLiteral("/gadgets.xml")).toString();
    // Samples the pixel at (8, 8) of Gadget's tree icon, drawn at 16x16 and converted to ARGB32 so
    // it compares with qRgb.
    const auto centre = [](const Harness& h) {
      const QImage drawn = h.tree()->findKey(kGadget)->icon(0).pixmap(16, 16).toImage();
      return drawn.convertToFormat(QImage::Format_ARGB32).pixel(8, 8);
    };
    {
      // Each block has its own Harness and so its own temporary home, while the server is shared,
      // so its hit counts add up across the three blocks.
      Harness h(url);
      // The scheduler's connectivity test is replaced by one that answers true, so the check does
      // not depend on the test machine.
      h.window->scheduler().setConnectivityTest([] { return true; });
      QVERIFY(centre(h) != qRgb(0, 0, 220));
      ScheduleEntry entry;
      entry.feedId = kGadget;
      entry.url = url;
      entry.caption = QStringLiteral("Gadget Weekly");
      QVERIFY(h.window->scheduler().RunScheduledCheck({entry}));
      QTRY_COMPARE(centre(h), qRgb(0, 0, 220));
      // One fetch of the feed for this check; the icon came from what that fetch read.
      QCOMPARE(server.hits(QStringLiteral("/gadgets.xml")), 1);
    }
    {
      Harness h(url);  // another run, another folder: no icon yet
      QVERIFY(centre(h) != qRgb(0, 0, 220));
      // Opened as a double click in the tree opens it: with a check.
      h.window->OpenFeedWindow(QStringLiteral("Gadget Weekly"), kGadget, url, FeedType::RSS, true);
      frmViewFeed* viewer = h.window->activeViewer();
      viewer->tmrDelay().stop();
      QVERIFY(test::loadFeedAndWait(*viewer, true));
      QTRY_COMPARE(centre(h), qRgb(0, 0, 220));
      // The check raised no message box.
      QVERIFY(h.messages.empty());
      // The second check brings the feed's hits to 2.
      QCOMPARE(server.hits(QStringLiteral("/gadgets.xml")), 2);
    }
    {
      Harness h(url);  // as if just added: the feed dialog and an OPML import check it at once
      QVERIFY(centre(h) != qRgb(0, 0, 220));
      // Checks Gadget as a newly added feed would be.
      h.window->reading()->checkNewFeeds({kGadget});
      QTRY_COMPARE(centre(h), qRgb(0, 0, 220));
      // Three checks fetched the feed three times, and the icon once each.
      QCOMPARE(server.hits(QStringLiteral("/gadgets.xml")), 3);
    }
    QCOMPARE(server.hits(QStringLiteral("/g.ico")), 3);
  }

  void markAllReadOfACategory() {
    Harness h;
    // Tide's viewer is opened first so the test can check that its rows follow the category mark.
    frmViewFeed* viewer = h.open(kTide);
    QTreeWidgetItem* harbour = h.category(QStringLiteral("Harbour"));
    h.tree()->setCurrentItem(harbour);
    // The category action acts on the tree's current item, here "Harbour", so both of its feeds
    // are marked.
    h.window->reading()->menus().mnuCatMarkRead->trigger();
    // The stores are written beside the window; the counts follow.
    QTRY_COMPARE(h.shown(CategoryTreeWidget::keyOf(harbour)), QStringLiteral("Harbour"));
    QVERIFY(!h.bold(CategoryTreeWidget::keyOf(harbour)));
    QCOMPARE(h.shown(kGazette), QStringLiteral("Coastal Gazette"));
    QCOMPARE(h.shown(kTide), QStringLiteral("Tide Talk"));
    QVERIFY(!h.storeText(kGazette).contains("status=\"0\""));
    QVERIFY(!h.storeText(kTide).contains("status=\"0\""));
    // The open viewer's rows are shown read.
    for (int i = 0; i < viewer->lstItems()->topLevelItemCount(); ++i) {
      // UnreadRole on the title column carries each row's unread state.
      QVERIFY(!viewer->lstItems()->topLevelItem(i)->data(frmViewFeed::ColTitle, frmViewFeed::UnreadRole).toBool());
    }
    // With Gadget never stored and Harbour cleared, nothing is unread, so the root shows no count.
    QCOMPARE(h.shown(QStringLiteral("main")), QStringLiteral("Subscribed Feeds"));
  }

  void nextUnreadGoesAcrossFeeds() {
    Harness h;
    frmViewFeed* gazette = h.open(kGazette);
    gazette->lstItems()->setFocus();
    // N walks the gazette's three unread items, then moves on to Tide Talk.
    for (int i = 0; i < 3; ++i) QTest::keyClick(gazette->lstItems(), Qt::Key_N);
    QTRY_COMPARE(h.shown(kGazette), QStringLiteral("Coastal Gazette"));
    // A fourth N, with nothing unread left in the Gazette, opens Tide Talk, the next feed in the
    // tree.
    QTest::keyClick(gazette->lstItems(), Qt::Key_N);
    QTRY_VERIFY(h.window->activeViewer() && h.window->activeViewer()->FeedID() == kTide);
    frmViewFeed* tide = h.window->activeViewer();
    tide->tmrDelay().stop();
    QVERIFY(test::loadFeedAndWait(*tide, true));
    QTRY_VERIFY(tide->lstItems()->currentItem() != nullptr);
    // Spring tides, the newest unread item, becomes current and is read, leaving "(1)".
    QCOMPARE(tide->lstItems()->currentItem()->text(frmViewFeed::ColTitle), QStringLiteral("Spring tides"));
    QTRY_COMPARE(h.shown(kTide), QStringLiteral("Tide Talk (1)"));
    // Space at the end of the (short) preview goes on to the next unread item.
    QTest::keyClick(tide->lstItems(), Qt::Key_Space);
    QTRY_COMPARE(h.shown(kTide), QStringLiteral("Tide Talk"));
    QTest::keyClick(tide->lstItems(), Qt::Key_N);
    // With nothing unread anywhere, N only writes a message to status panel 1.
    QTRY_COMPARE(h.window->statusPanel(1)->text(), QStringLiteral("No unread items left."));
  }

  void filterBoxNarrowsTheList() {
    Harness h;
    frmViewFeed* viewer = h.open(kGazette);
    QLineEdit* filter = viewer->reading().txtFilter();
    QVERIFY(filter);
    struct Case {
      const char* typed;
      QStringList titles;
    };
    // "QUAY" shows matching ignores case; "qu" matches as a prefix while typing; "quay closed"
    // needs both words; "election" finds "Élection" despite the accent; "p" finds nothing, because
    // the <p> markup is not text; "" shows all three again.
    const Case cases[] = {
        {"QUAY", {QStringLiteral("Harbour works"), QStringLiteral("Fog")}},
        {"qu", {QStringLiteral("Harbour works"), QStringLiteral("Fog")}},  // still typing
        {"quay closed", {QStringLiteral("Harbour works")}},
        {"election", {QStringLiteral("Élection")}},
        {"p", {}},  // the <p> tag is no word
        {"", {QStringLiteral("Harbour works"), QStringLiteral("Élection"), QStringLiteral("Fog")}},
    };
    for (const Case& c : cases) {
      filter->setText(QString::fromUtf8(c.typed));
      QCOMPARE(Harness::visibleTitles(viewer), c.titles);
    }
    filter->setText(QStringLiteral("fog"));
    h.screenshot(h.window.get(), QStringLiteral("reading-filter.png"));
    // The filter stays when the list is filled again.
    QVERIFY(test::loadFeedAndWait(*viewer, true));
    QCOMPARE(Harness::visibleTitles(viewer), QStringList{QStringLiteral("Fog")});
  }

  void filterAndSearchSpeakTheLanguage() {
    Harness h;
    frmViewFeed* viewer = h.open(kGazette);
    QLineEdit* filter = viewer->reading().txtFilter();
    QLabel* filterError = viewer->reading().lblFilterError();
    struct Case {
      const char* typed;
      QStringList titles;
    };
    // "-fog" drops Fog, whose title and body both hold the word; the OR case gives Fog by title
    // and Élection by word, in list order; the unclosed quote is not yet a query, so the previous
    // result stays; closing it with * matches "over the quay" as a phrase with a prefix.
    const Case cases[] = {
        {"quay -fog", {QStringLiteral("Harbour works")}},
        {"title:fog OR election", {QStringLiteral("Élection"), QStringLiteral("Fog")}},
        {"\"over the qu", {QStringLiteral("Élection"), QStringLiteral("Fog")}},  // not a query yet: as it was
        {"\"over the qu\"*", {QStringLiteral("Fog")}},
    };
    for (const Case& c : cases) {
      filter->setText(QString::fromUtf8(c.typed));
      QCOMPARE(Harness::visibleTitles(viewer), c.titles);
    }
    // "quay)" is not a valid query, so the list keeps the previous "Fog" result and the error
    // label shows; the ")" is character 5: q1 u2 a3 y4 )5.
    filter->setText(QStringLiteral("quay)"));
    QCOMPARE(Harness::visibleTitles(viewer), QStringList{QStringLiteral("Fog")});
    QVERIFY(filterError->isVisible());
    QCOMPARE(filterError->text(), QStringLiteral("The parenthesis at character 5 closes nothing."));
    h.screenshot(h.window.get(), QStringLiteral("reading-filter-error.png"));
    // A valid query hides the error and filters again.
    filter->setText(QStringLiteral("quay"));
    QVERIFY(!filterError->isVisible());
    QCOMPARE(Harness::visibleTitles(viewer), (QStringList{QStringLiteral("Harbour works"), QStringLiteral("Fog")}));

    h.window->reading()->menus().mnuFeedsSearch->trigger();
    frmSearch* search = h.window->reading()->searchWindow();
    // Collects column 1 of each result row, which holds the title.
    const auto results = [search] {
      QStringList titles;
      for (int i = 0; i < search->lstResults()->topLevelItemCount(); ++i) {
        titles << search->lstResults()->topLevelItem(i)->text(1);
      }
      return titles;
    };
    // feed: takes a quoted feed name, matched regardless of case.
    search->txtSearch()->setText(QStringLiteral("feed:\"tide talk\" spring"));
    search->runSearch();
    QCOMPARE(results(), QStringList{QStringLiteral("Spring tides")});
    // Keeps Harbour's items and drops those with "tides", leaving the Gazette's three, newest
    // first.
    search->txtSearch()->setText(QStringLiteral("category:harbour -tides"));
    search->runSearch();
    QCOMPARE(results(),
             (QStringList{QStringLiteral("Harbour works"), QStringLiteral("Élection"), QStringLiteral("Fog")}));
    // The "(" is character 11 of "is:unread (" (the space is 10); the previous three results stay
    // on screen.
    search->txtSearch()->setText(QStringLiteral("is:unread ("));
    search->runSearch();
    QVERIFY(search->lblQueryError()->isVisible());
    QCOMPARE(search->lblQueryError()->text(), QStringLiteral("The parenthesis at character 11 is never closed."));
    QCOMPARE(results().size(), 3);  // the last results stay
    h.screenshot(search, QStringLiteral("reading-search-error.png"));
    // Starred only with "harbour": nothing is starred, so the list is empty and the error label is
    // gone.
    search->chkStarred()->setChecked(true);
    search->txtSearch()->setText(QStringLiteral("harbour"));
    search->runSearch();
    QVERIFY(!search->lblQueryError()->isVisible());
    QCOMPARE(results(), QStringList());
  }

  void starColumnAndStarredNode() {
    Harness h;
    frmViewFeed* viewer = h.open(kTide);
    QTreeWidgetItem* neap = h.rowTitled(viewer, QStringLiteral("Neap tides"));
    QTreeWidget* list = viewer->lstItems();
    // The click lands in the centre of Neap tides' star cell, in viewport coordinates as
    // mouseClick expects.
    const QPoint cell = list->visualRect(list->indexFromItem(neap, frmViewFeed::ColStar)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    // The store shows the item starred while its status stays 0, so the click did not read it.
    QTRY_VERIFY(h.storeText(kTide).contains("status=\"0\" starred=\"1\""));
    QVERIFY(neap->data(frmViewFeed::ColTitle, frmViewFeed::StarRole).toBool());
    // A click on the star stars, it does not open (or mark read) the item.
    QVERIFY(neap->data(frmViewFeed::ColTitle, frmViewFeed::UnreadRole).toBool());
    // The Starred node counts the one starred item.
    QTRY_COMPARE(h.shown(CategoryTreeWidget::kStarredKey), QStringLiteral("Starred (1)"));
    h.screenshot(h.window.get(), QStringLiteral("reading-starred-node.png"));

    // The Starred node lists it in a tab of its own, with its feed.
    h.tree()->setCurrentItem(h.tree()->findKey(CategoryTreeWidget::kStarredKey));
    h.tree()->setFocus();
    QTest::keyClick(h.tree(), Qt::Key_Return);
    frmViewFeed* starred = h.window->activeViewer();
    QVERIFY(starred && starred->showsQuery());
    starred->tmrDelay().stop();
    QVERIFY(test::loadFeedAndWait(*starred, true));
    QCOMPARE(starred->lstItems()->topLevelItemCount(), 1);
    QCOMPARE(starred->lstItems()->topLevelItem(0)->text(frmViewFeed::ColTitle), QStringLiteral("Neap tides"));
    // ColFeed names the feed each starred row came from.
    QCOMPARE(starred->lstItems()->topLevelItem(0)->text(frmViewFeed::ColFeed), QStringLiteral("Tide Talk"));
    h.screenshot(h.window.get(), QStringLiteral("reading-starred-list.png"));

    // Back in the feed's tab the key toggles it off again, and the starred tab follows.
    QVERIFY(h.window->IsFeedOpen(viewer->FeedURL(), true));
    list->setFocus();
    {
      // List signals are blocked while the current row is set, so making Neap tides current does
      // not fire the handlers that react to a new current row.
      const QSignalBlocker quiet(list);
      list->setCurrentItem(neap);
    }
    // S toggles the star off; the attribute leaves the store, and the Starred tab empties.
    QTest::keyClick(list, Qt::Key_S);
    QTRY_VERIFY(!h.storeText(kTide).contains("starred"));
    QTRY_COMPARE(starred->lstItems()->topLevelItemCount(), 0);
    QCOMPARE(h.shown(CategoryTreeWidget::kStarredKey), QStringLiteral("Starred"));
  }

  void searchWindowOpensTheItem() {
    Harness h;
    h.window->reading()->menus().mnuFeedsSearch->trigger();
    frmSearch* search = h.window->reading()->searchWindow();
    QVERIFY(search);
    search->txtSearch()->setText(QStringLiteral("TIDES"));
    search->runSearch();
    QCOMPARE(search->lstResults()->topLevelItemCount(), 2);
    // Newest first: Spring tides (4 Feb) comes before Neap tides (1 Feb), and the date column
    // reads "04 Feb 2026 07:30:00".
    QCOMPARE(search->lstResults()->topLevelItem(0)->text(1), QStringLiteral("Spring tides"));  // newest first
    QCOMPARE(search->lstResults()->topLevelItem(0)->text(2), QStringLiteral("04 Feb 2026 07:30:00"));
    h.screenshot(search, QStringLiteral("reading-search.png"));
    // Activating row 1 (Neap tides) opens Tide Talk's viewer with that item selected.
    emit search->lstResults()->itemActivated(search->lstResults()->topLevelItem(1), 0);
    frmViewFeed* viewer = h.window->activeViewer();
    QVERIFY(viewer && viewer->FeedID() == kTide);
    viewer->tmrDelay().stop();
    QVERIFY(test::loadFeedAndWait(*viewer, true));
    QTRY_VERIFY(viewer->lstItems()->currentItem() != nullptr);
    QCOMPARE(viewer->lstItems()->currentItem()->text(frmViewFeed::ColTitle), QStringLiteral("Neap tides"));
    // The item is read in front: the search window is not held above the main one.
    QVERIFY(search->windowHandle() && search->windowHandle()->transientParent() == nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), h.window.get());
  }

  void layoutIsRemembered() {
    Harness h;
    h.open(kGazette);
    // open() returns the viewer, so the sort is set directly on the Tide Talk viewer.
    h.open(kTide)->reading().setSort(frmViewFeed::ColTitle, Qt::AscendingOrder);
    // Writes Layout.ini in the home folder, which a new frmMain reads on Form_Load.
    h.window->reading()->saveLayout();
    QVERIFY(QFile::exists(h.home.file(QStringLiteral("Layout.ini"))));
    // Started again in the same folder: the tabs and the sort come back.
    frmMain again(h.context, h.platform);
    again.Form_Load();
    QStringList ids;
    for (frmViewFeed* open : again.viewers()) ids << open->FeedID();
    // Viewers come back in the order they were opened.
    QCOMPARE(ids, (QStringList{kGazette, kTide}));
    QCOMPARE(again.viewers().first()->sortColumn(), int(frmViewFeed::ColTitle));
    QCOMPARE(again.viewers().first()->sortOrder(), Qt::AscendingOrder);
  }

  // Enter opens the selected feed; Delete asks the feed's or the category's
  // own question, and No keeps everything.
  void treeKeysOpenAndDelete() {
    TestHttpServer server;
    server.route(QStringLiteral("/gadgets.xml"), {.body = kOnePhone});
    Harness h(server.url(QStringLiteral("/gadgets.xml")).toString());
    CategoryTreeWidget* tree = h.tree();
    tree->setFocus();
    tree->setCurrentItem(tree->findKey(kGadget));
    // Return opens Gadget's viewer with its delay timer left running, so it loads on its own; QTRY
    // waits until the served Phone is listed.
    QTest::keyClick(tree, Qt::Key_Return);
    QVERIFY(h.window->activeViewer() && h.window->activeViewer()->FeedID() == kGadget);
    frmViewFeed* viewer = h.window->activeViewer();
    QTRY_VERIFY(!viewer->isLoading() && viewer->lstItems()->topLevelItemCount() == 1);

    tree->setFocus();
    tree->setCurrentItem(tree->findKey(kTide));
    // Answering No leaves Tide Talk in the tree.
    h.messages.answerYesNo(false);
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(h.messages.last().kind, ScriptedMessages::Kind::YesNo);
    QVERIFY(h.messages.last().text.contains(QStringLiteral("Tide Talk")));
    QVERIFY(tree->findKey(kTide));
    h.messages.answerYesNo(true);
    // Yes removes the node, its entry in feeds.fdb and its store file; the root drops from 6
    // (Gazette 3, Tide 2, Phone 1) to 4.
    QTest::keyClick(tree, Qt::Key_Delete);
    QVERIFY(!tree->findKey(kTide));
    QVERIFY(!h.home.read(QStringLiteral("feeds.fdb")).contains(kTide.toUtf8()));
    QVERIFY(!QFile::exists(h.home.paths().itemStore(kTide)));
    QTRY_COMPARE(h.shown(QStringLiteral("main")), QStringLiteral("Subscribed Feeds (4)"));

    // A category: its own question, naming it.
    tree->setCurrentItem(h.category(QStringLiteral("Tech")));
    h.messages.answerYesNo(false);
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(h.messages.last().kind, ScriptedMessages::Kind::YesNo);
    QVERIFY(h.messages.last().title.contains(QStringLiteral("Tech")));
    QVERIFY(h.category(QStringLiteral("Tech")));
    // The root is never deleted.
    const std::size_t asked = h.messages.entries().size();
    tree->setCurrentItem(tree->rootItem());
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(h.messages.entries().size(), asked);
  }

  // Stop Updating ends an Update All before its next feed: the feeds after
  // it keep what they had, and the menus come back as before the run.
  void stopUpdatingEndsTheRunBeforeTheNextFeed() {
    TestHttpServer server;
    server.route(QStringLiteral("/gadgets.xml"), {.body = kOnePhone});
    Harness h(server.url(QStringLiteral("/gadgets.xml")).toString());
    // Connectivity is answered true, so the run starts without checking the machine's connection.
    h.window->scheduler().setConnectivityTest([] { return true; });
    ReadingController* reading = h.window->reading();
    QStringList started;
    // Stop is triggered while the first feed of the run is being checked, which must keep every
    // later feed from starting.
    connect(&h.window->scheduler(), &mScheduler::feedStarted, this, [&](int, int, const QString& caption) {
      started << caption;
      if (started.size() == 1) reading->menus().mnuFeedsStopUpdate->trigger();
    });
    // Stop Updating is enabled only during a run, and Execute Schedule is disabled for as long as
    // the run lasts.
    QVERIFY(!reading->menus().mnuFeedsStopUpdate->isEnabled());
    reading->updateAll();
    QVERIFY(reading->updating());
    QVERIFY(reading->menus().mnuFeedsStopUpdate->isEnabled());
    QVERIFY(!h.window->menus().mnuToolsExecuteSchedule->isEnabled());
    QTRY_VERIFY(!reading->updating());
    // Coastal Gazette comes first in the tree; Gadget Weekly, last, was never stored.
    QCOMPARE(started, QStringList{QStringLiteral("Coastal Gazette")});
    QCOMPARE(h.shown(kGadget), QStringLiteral("Gadget Weekly"));
    QVERIFY(!QFile::exists(h.home.paths().itemStore(kGadget)));
    // When the run ends, both menus return to how they were before it.
    QVERIFY(!reading->menus().mnuFeedsStopUpdate->isEnabled());
    QVERIFY(h.window->menus().mnuToolsExecuteSchedule->isEnabled());
  }
};

// QTEST_MAIN builds the application and runs each private slot in turn.
QTEST_MAIN(ReadingWindowsTest)
#include "ReadingWindowsTest.moc"
