/*
 * Drives the main window through its load, menus, scheduler, option bar, category tree and feed
 * viewers over a temporary home folder. Harness builds a frmMain on a fake platform that records
 * opened links and modal dialogs, collects the scheduler's log lines, and each test calls load()
 * before acting. Feed downloads go to a local TestHttpServer whose held routes keep a request
 * waiting until released; its requestHeld signal lets a test close, delete or rename while a
 * viewer is busy. Message boxes are scripted and recorded through the fixture's messages, whose
 * texts, titles and icons the tests read back.
 */
#include "app/AppContext.h"
#include "app/ScheduleTimer.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ScheduleController.h"
#include "app/ui/frmAbout.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmSplash.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/frmOptionBar.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/frmViewFeed.h"
#include "l10n/ui/frmLanguage.h"
#include "scheduler/mScheduler.h"
#include "support/AppFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"
#include "support/ui/FakePlatform.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace tidewell;
using tidewell::test::AppFixture;
using tidewell::test::ScriptedMessages;
using tidewell::test::TempHome;
using tidewell::test::TestHttpServer;

namespace {

struct Harness : AppFixture {
  // With firstRun the language and showHelp are left unset, so Form_Load takes its first-start
  // path; otherwise both are stored as a later start finds them.
  explicit Harness(bool firstRun = false) {
    if (!firstRun) {
      context.userStore.setUserValue("Settings", "Language", "English");
      context.userStore.setUserValue("Settings", "showHelp", "0");
    }
    // No confirmation window in these tests: a close goes ahead.
    context.settings.SetConfirmClose(false);
    // Modal dialogs (the first-run language window ...) are recorded, not run.
    window = std::make_unique<frmMain>(context, platform);
    // Connected before load, so every line the schedule controller logs, from the first
    // EnableSchedule on, lands in log.
    QObject::connect(&window->schedule(), &ScheduleController::logged, [this](const QString& text) { log << text; });
  }
  void load() { window->Form_Load(); }

  tidewell::test::FakePlatform platform;
  std::unique_ptr<frmMain> window;
  // opened and modals refer into platform; declared after it, they are bound once platform exists.
  QStringList& opened = platform.opened;
  QStringList log;
  QStringList& modals = platform.modals;
};

// A one-item RSS 2.0 feed, served either at once or held, depending on the route.
QByteArray slowFeed() {
  return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>S</title><item><title>One</title>"
         "<link>http://example.invalid/1</link><pubDate>Sat, 07 Sep 2002 00:00:01 GMT</pubDate>"
         "<description>d</description></item></channel></rss>";
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void loadSequenceFirstRun() {
    Harness h(true);
    QVERIFY(!QFile::exists(h.context.paths.feedsDb()));
    // The first load creates the data folder and the feeds database, stores English and showHelp
    // 0, and opens only the help file.
    h.load();
    QVERIFY(QFile::exists(h.context.paths.dataFolder()));
    QFile shipped(h.context.paths.defaultFdb());
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // The new database is a byte-for-byte copy of the shipped default file.
    QCOMPARE(h.home.read("feeds.fdb"), shipped.readAll());
    QVERIFY(h.window->tvCategories()->rootItem()->childCount() > 0);
    QCOMPARE(h.context.userStore.userValue("Settings", "Language", ""), QStringLiteral("English"));
    QCOMPARE(h.context.userStore.userValue("Settings", "showHelp", "1"), QStringLiteral("0"));
    QCOMPARE(h.opened, QStringList{h.context.paths.helpFile()});
    QCOMPARE(h.window->windowTitle(), QStringLiteral("Tidewell by ") + h.context.identity.companyName);
    QCOMPARE(h.window->menus().cmdWebsite->toolTip(), QStringLiteral("Visit ") + h.context.identity.website);
    QVERIFY(!h.window->statusPanel(2)->text().isEmpty());
    // With default settings the schedule timer is not started by the load.
    QVERIFY(!h.window->tmrSchedule().isEnabled());

    // The second start opens no help and keeps an existing database.
    Harness again;
    // A database already present on a later start is kept as written, and no help is opened.
    again.home.write("feeds.fdb", "<categories><category name=\"Mine\"/></categories>");
    again.load();
    QVERIFY(again.opened.isEmpty());
    QCOMPARE(again.home.read("feeds.fdb"), QByteArray("<categories><category name=\"Mine\"/></categories>"));
  }

  void menusCarryTheirControlNames() {
    Harness h;
    h.load();
    for (const char* name :
         {"mnuFileItem",       "mnuCatNew",           "mnuCatEdit",          "mnuCatDel",
          "mnuCatNewFeed",     "mnuCatRefresh",       "mnuFeedsCheck",       "mnuFeedsOpen",
          "mnuFeedsAdd",       "mnuFeedsEdit",        "mnuFeedsDel",         "mnuToolsEmailSettings",
          "mnuToolsSchedule",  "mnuToolsAppSettings", "mnuToolsSendByEmail", "mnuToolsExecuteSchedule",
          "mnuToolsOptionBar", "mnuSubItem",          "mnuLanguageItem",     "mnuHelpFile",
          "mnuAboutItem",      "mnuHelpWebsite",      "mnuFeedItemShow",     "mnuFeedItemOnline",
          "mnuFeedItemDel",    "mnuFeedItemEmail",    "mnuSysTrayShow",      "mnuSysTrayExit"}) {
      // QVERIFY2 names the missing action, so a failure says which control name was lost.
      QVERIFY2(h.window->findChild<QAction*>(QLatin1String(name)), name);
    }
    for (const char* name : {"cmdAddCat", "cmdAddFeed", "cmdEmail", "cmdSchedule", "cmdSettings", "cmdToggle",
                             "cmdWindows", "cmdWebsite"}) {
      auto* button = h.window->findChild<QToolButton*>(QLatin1String(name));
      QVERIFY2(button, name);
      // Every toolbar button, besides being found by name, has 32x32 icons.
      QCOMPARE(button->iconSize(), QSize(32, 32));
    }
    QCOMPARE(h.window->menus().mnuSubItem->text(), QStringLiteral("No Feeds Open"));
    QCOMPARE(h.window->menus().mnuFeedItem->defaultAction(), h.window->menus().mnuFeedItemShow);
  }

  void enableScheduleIntervals() {
    Harness h;
    h.load();
    ScheduleTimer& timer = h.window->tmrSchedule();
    h.context.settings.schedulerEnabled = 1;
    // Scheduler on and interval -1, with no earlier interval set, gives kInitialIntervalMs.
    h.context.settings.interval = -1;
    h.window->EnableSchedule(false);
    QVERIFY(timer.isEnabled());
    QCOMPARE(timer.interval(), ScheduleTimer::kInitialIntervalMs);

    h.context.settings.interval = 3;
    h.window->EnableSchedule(false);
    // Setting 3 gives 1800000 ms, 30 minutes; a following -1 keeps that value rather than going
    // back to the initial one.
    QCOMPARE(timer.interval(), 1800000);
    h.context.settings.interval = -1;  // keeps the previous interval
    h.window->EnableSchedule(false);
    QCOMPARE(timer.interval(), 1800000);
    // Each EnableSchedule logs a pause line followed by a start line that names the interval in
    // minutes.
    QVERIFY(h.log.last().contains(QStringLiteral(" --- Interval = 30 min) *****")));
    QVERIFY(h.log.last().contains(QStringLiteral("***** Scheduler Timer Started (")));
    QVERIFY(h.log[h.log.size() - 2].contains(QStringLiteral("***** Scheduler Timer Paused/Stopped (")));

    // In Debug mode setting 6 gives 60000 ms, logged as 1 min.
    h.context.commandSwitch = CommandSwitch::Debug;
    h.context.settings.interval = 6;
    h.window->EnableSchedule(false);
    QCOMPARE(timer.interval(), 60000);
    QVERIFY(h.log.last().contains(QStringLiteral(" --- Interval = 1 min) *****")));

    h.context.settings.schedulerEnabled = 0;
    h.window->EnableSchedule(false);
    QVERIFY(!timer.isEnabled());
    // With the scheduler off the timer stops; minutesText turns 30000 ms into "0.5".
    QCOMPARE(ScheduleTimer::minutesText(30000), QStringLiteral("0.5"));
  }

  // The run is started, not waited for: while it goes on the window says so
  // and offers no second one; its end gives everything back.
  void executeScheduleNow() {
    Harness h;
    h.load();
    const auto run = [&h] {
      // The spy exists before the trigger, so a run that ends quickly is still seen.
      QSignalSpy finished(&h.window->scheduler(), &mScheduler::finished);
      h.window->menus().mnuToolsExecuteSchedule->trigger();
      // Status text, menu state and timer state are taken right after the trigger, while the run
      // goes on; without an end within 10 s the lambda returns {"no end"}, so the comparison shows
      // the timeout.
      const QStringList during{h.window->statusPanel(4)->text(),
                               h.window->menus().mnuToolsExecuteSchedule->isEnabled() ? "enabled" : "disabled",
                               h.window->tmrSchedule().isEnabled() ? "armed" : "off"};
      if (!finished.wait(10000)) return QStringList{"no end"};
      return during;
    };
    // Switched off: a run by hand leaves the timer off.
    h.context.settings.schedulerEnabled = 0;
    QCOMPARE(run(), (QStringList{"Status: Executing Schedule", "disabled", "off"}));
    QCOMPARE(h.window->statusPanel(4)->text(), QStringLiteral("Status: Ready."));
    QVERIFY(h.window->menus().mnuToolsExecuteSchedule->isEnabled());
    QVERIFY(!h.window->tmrSchedule().isEnabled());

    // Switched on: armed again after the run (which reads the settings file).
    h.context.settings.schedulerEnabled = 1;
    // Interval 0 is saved to the settings file because the run reads the file; after the run the
    // timer is armed again at 300000 ms.
    h.context.settings.interval = 0;
    QVERIFY(h.context.settings.SaveSchedulerSettings(false).ok());
    h.window->EnableSchedule(false);
    // Even with the scheduler on, the timer is off while the run goes on.
    QCOMPARE(run().last(), QStringLiteral("off"));
    QVERIFY(h.window->tmrSchedule().isEnabled());
    QCOMPARE(h.window->tmrSchedule().interval(), 300000);
  }

  void optionBarToggleFollowsTheDock() {
    Harness h;
    h.load();
    // The window is shown so that isVisible reflects the dock's real state.
    h.window->show();
    QAction* item = h.window->menus().mnuToolsOptionBar;
    frmOptionBar* bar = h.window->optionBar();
    QVERIFY(item->isChecked());
    QVERIFY(bar->isVisible());
    // The toolbar toggle, the menu item and the dock's close button each keep the item's check
    // mark and the bar's visibility in step.
    h.window->menus().cmdToggle->click();
    QVERIFY(!bar->isVisible());
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(bar->isVisible());
    QVERIFY(item->isChecked());
    bar->close();  // the dock's own close button
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(bar->isVisible());
    // Collapsing the group hides the category tree while the bar itself stays open.
    bar->setGroupExpanded(false);
    QVERIFY(!bar->tvCategories()->isVisible());
  }

  void deleteCommandsFollowTheSelectedNode() {
    Harness h;
    h.home.write("feeds.fdb",
                 "<categories><category name=\"News\"><feed name=\"Daily\" type=\"0\" "
                 "id=\"11111111-2222-3333-4444-555555555555\">http://127.0.0.1/d.xml</feed></category>"
                 "<category name=\"Art\"/></categories>");
    h.load();
    CategoryTreeWidget* tree = h.window->tvCategories();
    tree->setCurrentItem(tree->rootItem());
    // Delete category on the root node and on a feed node does nothing and shows no box.
    h.window->mnuCatDel_Click();
    tree->setCurrentItem(tree->findKey("11111111-2222-3333-4444-555555555555"));
    h.window->mnuCatDel_Click();
    QVERIFY(h.messages.empty());

    // Answering No leaves the feed in the tree.
    h.messages.answerYesNo(false);
    h.window->mnuFeedsDel_Click();
    // The prompt and its title name the feed.
    QCOMPARE(h.messages.last().text,
             QStringLiteral("Are you sure you want to delete the feed \"Daily\" with its stored items?"));
    QCOMPARE(h.messages.last().title, QStringLiteral("Delete Daily"));
    QVERIFY(tree->findKey("11111111-2222-3333-4444-555555555555"));

    QTreeWidgetItem* news = tree->rootItem()->child(1);
    QCOMPARE(news->text(0), QStringLiteral("News"));
    // Answering Yes deletes the category with its feeds from the tree and from the database file,
    // leaving one child under the root.
    tree->setCurrentItem(news);
    h.messages.answerYesNo(true);
    h.window->mnuCatDel_Click();
    QCOMPARE(h.messages.last().title, QStringLiteral("Delete News"));
    QCOMPARE(h.messages.last().text,
             QStringLiteral("You are attempting to delete the News category. All feeds "
                            "subscribed under this category will be deleted.\r\n\r\nContinue?"));
    QCOMPARE(tree->rootItem()->childCount(), 1);
    QVERIFY(!h.home.read("feeds.fdb").contains("News"));
  }

  void feedWindowsTabsAndBusyRefusal() {
    TestHttpServer server;
    // The held route keeps its request waiting until released; the fast route answers at once.
    server.route("/slow.xml", {.body = slowFeed(), .held = true});
    server.route("/fast.xml", {.body = slowFeed()});
    Harness h;
    h.load();
    h.window->show();
    const QString slow = server.url("/slow.xml").toString();
    h.window->OpenFeedWindow("Slow", "AAAAAAAA-0000-0000-0000-000000000001", slow, FeedType::RSS, true);
    QCOMPARE(h.window->viewers().size(), 1);
    // The feed counts as open under its upper-cased URL too, and the "No Feeds Open" item is
    // hidden while a viewer is open.
    QVERIFY(h.window->IsFeedOpen(slow.toUpper(), false));
    QVERIFY(!h.window->menus().mnuSubItem->isVisible());

    // The download waits in its own event loop: the tab's close button is
    // pressed from inside that wait, once the request has reached the server,
    // and only then is the feed answered.
    frmViewFeed* viewer = h.window->viewers().first();
    QMdiSubWindow* tab = h.window->mdiArea()->subWindowList().first();
    bool busy = false;
    int tabsAfterClose = -1;
    // Runs inside the download's wait, once the request has reached the server: it notes the busy
    // state, asks the tab to close, counts the tabs left and only then releases the answer.
    connect(&server, &TestHttpServer::requestHeld, this, [&] {
      busy = viewer->StillExecuting();
      tab->close();
      tabsAfterClose = static_cast<int>(h.window->mdiArea()->subWindowList().size());
      server.release("/slow.xml");
    });
    // The title gains " [new]" only after the released answer has been read.
    QTRY_COMPARE_WITH_TIMEOUT(viewer->windowTitle(), QStringLiteral("Slow [new]"), 10000);
    QVERIFY(busy);
    // The close was refused: one tab remains, and the box shows MSG_BUSY with no title and an
    // exclamation icon.
    QCOMPARE(tabsAfterClose, 1);
    QCOMPARE(h.messages.last().text, h.context.languages.getMessages("MSG_BUSY"));
    QCOMPARE(h.messages.last().title, QString());
    QCOMPARE(h.messages.last().icon, MessageIcon::Exclamation);
    // Opening the same feed again re-uses the window.
    h.window->OpenFeedWindow("Slow", "AAAAAAAA-0000-0000-0000-000000000001", slow, FeedType::RSS, false);
    QCOMPARE(h.window->viewers().size(), 1);
    h.window->OpenFeedWindow("Fast", "AAAAAAAA-0000-0000-0000-000000000002", server.url("/fast.xml").toString(),
                             FeedType::RSS, false);
    QCOMPARE(h.window->viewers().size(), 2);

    // Viewers are removed after their tab closes, hence the QTRY waits; once none is left, the "No
    // Feeds Open" item shows again.
    QVERIFY(h.window->mdiArea()->subWindowList().first()->close());
    QTRY_COMPARE(h.window->viewers().size(), 1);
    QVERIFY(h.window->mdiArea()->subWindowList().first()->close());
    QTRY_COMPARE(h.window->viewers().size(), 0);
    QTRY_VERIFY(h.window->menus().mnuSubItem->isVisible());
  }

  // A deleted feed's open viewer goes with it (a dead tab would show store
  // errors on every click); a busy one refuses and the feed stays.
  void deletingAFeedClosesItsViewer() {
    TestHttpServer server;
    server.route("/slow.xml", {.body = slowFeed(), .held = true});
    Harness h;
    const QString daily = "11111111-2222-3333-4444-555555555555";
    const QString slowId = "11111111-2222-3333-4444-666666666666";
    h.home.write("feeds.fdb",
                 "<categories><category name=\"News\"><feed name=\"Daily\" type=\"0\" id=\"" + daily.toUtf8() +
                     "\">http://127.0.0.1/d.xml</feed><feed name=\"Slow\" type=\"0\" id=\"" + slowId.toUtf8() + "\">" +
                     server.url("/slow.xml").toEncoded() + "</feed></category></categories>");
    h.load();
    h.window->show();
    CategoryTreeWidget* tree = h.window->tvCategories();
    // A viewer that is not busy closes with its feed, and the feed leaves the tree.
    h.window->OpenFeedWindow("Daily", daily, "http://127.0.0.1/d.xml", FeedType::RSS, false);
    QTRY_COMPARE(h.window->viewers().first()->windowTitle(), QStringLiteral("Daily"));

    tree->setCurrentItem(tree->findKey(daily));
    h.messages.answerYesNo(true);
    h.window->mnuFeedsDel_Click();
    QTRY_VERIFY(h.window->viewers().isEmpty());
    QVERIFY(!tree->findKey(daily));

    h.window->OpenFeedWindow("Slow", slowId, server.url("/slow.xml").toString(), FeedType::RSS, true);
    frmViewFeed* viewer = h.window->viewers().first();
    // The delete is given from inside the download's wait.
    bool busy = false;
    bool keptInTree = false;
    bool keptInFile = false;
    int viewersLeft = -1;
    // The delete is answered Yes from inside the held request; the busy viewer refuses, so the
    // feed stays in the tree and the file and the viewer stays open.
    connect(&server, &TestHttpServer::requestHeld, this, [&] {
      busy = viewer->StillExecuting();
      tree->setCurrentItem(tree->findKey(slowId));
      h.messages.answerYesNo(true);
      h.window->mnuFeedsDel_Click();
      keptInTree = tree->findKey(slowId) != nullptr;
      keptInFile = h.home.read("feeds.fdb").contains(slowId.toUtf8());
      viewersLeft = static_cast<int>(h.window->viewers().size());
      server.release("/slow.xml");
    });
    QTRY_COMPARE_WITH_TIMEOUT(viewer->windowTitle(), QStringLiteral("Slow [new]"), 10000);
    QVERIFY(busy);
    QCOMPARE(h.messages.last().text, h.context.languages.getMessages("MSG_BUSY"));
    QVERIFY(keptInTree);
    QVERIFY(keptInFile);
    QCOMPARE(viewersLeft, 1);
  }

  // A renamed feed's tab takes the new name (in the tree and through the
  // edit dialog), and a language switch reaches the open viewers' headers.
  void openViewersFollowRenamesAndTheLanguage() {
    Harness h;
    const QString id = "11111111-2222-3333-4444-555555555555";
    h.home.write("feeds.fdb", "<categories><category name=\"News\"><feed name=\"Daily\" type=\"0\" id=\"" +
                                  id.toUtf8() + "\">http://127.0.0.1/d.xml</feed></category></categories>");
    // A localization file with one German entry: the viewers' first column header.
    h.home.write("Localization.txt",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<XML_DIZ_INFO>\r\n"
                 "<LANGUAGE_GROUP xml:lang=\"de\">\r\n<LANGUAGE_NAME>Deutsch</LANGUAGE_NAME>\r\n"
                 "<TRANSLATION_ITEMS>\r\n<frmViewFeed_lstItems_COL1>Titel</frmViewFeed_lstItems_COL1>\r\n"
                 "</TRANSLATION_ITEMS>\r\n</LANGUAGE_GROUP>\r\n</XML_DIZ_INFO>\r\n");
    h.load();
    h.window->show();
    CategoryTreeWidget* tree = h.window->tvCategories();
    h.window->OpenFeedWindow("Daily", id, "http://127.0.0.1/d.xml", FeedType::RSS, false);
    frmViewFeed* viewer = h.window->viewers().first();
    QMdiSubWindow* tab = h.window->mdiArea()->subWindowList().first();
    QTRY_COMPARE(tab->windowTitle(), QStringLiteral("Daily"));

    // A rename in the tree retitles the open tab and the viewer's caption.
    QVERIFY(tree->AfterLabelEdit(tree->findKey(id), "Morning Paper"));
    QTRY_COMPARE(tab->windowTitle(), QStringLiteral("Morning Paper"));
    QCOMPARE(viewer->FeedCaption(), QStringLiteral("Morning Paper"));

    // The edit dialog stores the name and reloads the tree.
    h.home.write("feeds.fdb", "<categories><category name=\"News\"><feed name=\"Evening Paper\" type=\"0\" id=\"" +
                                  id.toUtf8() + "\">http://127.0.0.1/d.xml</feed></category></categories>");
    h.window->mnuCatRefresh_Click();
    QTRY_COMPARE(tab->windowTitle(), QStringLiteral("Evening Paper"));

    QCOMPARE(viewer->lstItems()->headerItem()->text(0), QStringLiteral("Title"));
    // onModal runs in place of each modal dialog; for frmLanguage it picks Deutsch and then
    // accepts.
    h.platform.onModal = [](QDialog& dialog) {
      auto* language = qobject_cast<frmLanguage*>(&dialog);
      if (language != nullptr) language->Combo1_Click(language->Combo1()->findText("Deutsch"));
      return int(QDialog::Accepted);
    };
    h.window->showLanguageWindow(true);
    // The already open viewer's header takes the German entry at once.
    QCOMPARE(viewer->lstItems()->headerItem()->text(0), QStringLiteral("Titel"));
  }

  // A feed or category name with direction controls shows as it is spelled
  // in the tree, its tooltip, what a screen reader hears, the tab and the
  // window list; the preview's link under the pointer shows where it leads
  // in the status bar.
  void spoofedNamesAndLinksShowWhatTheyAre() {
    Harness h;
    const QString id = "11111111-2222-3333-4444-555555555556";
    // Both names hold a direction control between their words.
    h.home.write("feeds.fdb",
                 "<categories><category name=\"Bills \xe2\x80\xae"
                 "gnp.exe\"><feed name=\"Invoice \xe2\x80\xae"
                 "fdp.exe\" type=\"0\" id=\"" +
                     id.toUtf8() + "\">http://127.0.0.1/d.xml</feed></category></categories>");
    h.load();
    h.window->show();
    CategoryTreeWidget* tree = h.window->tvCategories();
    QTreeWidgetItem* feed = tree->findKey(id);
    QVERIFY(feed != nullptr);
    // The tree text, accessible text, tooltip, tab title and caption all give the name without the
    // control, in the order it is spelled.
    QCOMPARE(CategoryTreeWidget::shownText(feed), QStringLiteral("Invoice fdp.exe"));
    QCOMPARE(CategoryTreeWidget::shownText(feed->parent()), QStringLiteral("Bills gnp.exe"));
    QCOMPARE(feed->data(0, Qt::AccessibleTextRole).toString(), QStringLiteral("Invoice fdp.exe"));
    QCOMPARE(feed->parent()->toolTip(0), QStringLiteral("Bills gnp.exe"));
    tree->openNode(feed);
    QTRY_COMPARE(h.window->viewers().size(), 1);
    frmViewFeed* viewer = h.window->viewers().first();
    QMdiSubWindow* tab = h.window->mdiArea()->subWindowList().first();
    QTRY_COMPARE(tab->windowTitle(), QStringLiteral("Invoice fdp.exe"));
    QCOMPARE(viewer->FeedCaption(), QStringLiteral("Invoice fdp.exe"));

    // The preview names the link's real target when the pointer is on it.
    viewer->ucPreview()->setLinkBase(QUrl("https://site.example/news/"));
    emit viewer->ucPreview()->highlighted(QUrl("https://evil.example/login?u=1"));
    QCOMPARE(h.window->statusBar()->currentMessage(), QStringLiteral("https://evil.example/login?u=1"));
    emit viewer->ucPreview()->highlighted(QUrl("story.html"));
    QCOMPARE(h.window->statusBar()->currentMessage(), QStringLiteral("https://site.example/news/story.html"));
    emit viewer->ucPreview()->highlighted(QUrl());
    QCOMPARE(h.window->statusBar()->currentMessage(), QString());
  }

  // "Load remote pictures" off, as stored, holds from the start: the first
  // preview names no remote picture and asks for none, without the settings
  // dialog having been opened.
  void theStoredPicturesSettingHoldsFromTheStart() {
    TestHttpServer server;
    server.route("/feed.xml",
                 {.body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>P</title>"
                          "<item><title>Pier</title><link>http://example.invalid/1</link><description>"
                          "&lt;p&gt;pier&lt;/p&gt;&lt;img alt=\"harbour\" src=\"" +
                          server.url("/pic.png").toString().toUtf8() + "\"&gt;</description></item></channel></rss>"});
    Harness h;
    // remotePictures 0 is saved; after the window is rebuilt with 1 in memory, only reading the
    // stored file can make it 0 again.
    h.context.settings.remotePictures = 0;
    QVERIFY(h.context.settings.SaveAppSettings(false).ok());
    // A new start: the program's default until the file is read.
    h.window.reset();
    h.context.settings.remotePictures = 1;
    h.window = std::make_unique<frmMain>(h.context, h.platform);
    h.load();
    h.window->show();
    h.window->OpenFeedWindow("P", "AAAAAAAA-0000-0000-0000-00000000000A", server.url("/feed.xml").toString(),
                             FeedType::RSS, true);
    frmViewFeed* viewer = h.window->viewers().first();
    QTRY_COMPARE(viewer->lstItems()->topLevelItemCount(), 1);
    viewer->lstItems()->setCurrentItem(viewer->lstItems()->topLevelItem(0));
    viewer->ShowItemPreview();
    (void)viewer->ucPreview()->grab();
    // The picture shows as its alt text in brackets; its address is not in the page, nothing waits
    // to load and the server is never asked for it.
    QVERIFY(viewer->ucPreview()->bodyInnerText().contains(QStringLiteral("[harbour]")));
    QVERIFY(!viewer->ucPreview()->pageSource().contains(QStringLiteral("pic.png")));
    QCOMPARE(viewer->ucPreview()->pendingImages(), 0);
    QCOMPARE(server.hits("/pic.png"), 0);
  }

  // Ctrl+Shift+F12 writes the English group of the localization file; a
  // second press replaces it rather than adding another "English".
  void theHiddenCommandReplacesTheEnglishGroup() {
    Harness h;
    h.load();
    const QStringList before = h.context.languages.ListLanguages();
    QCOMPARE(before.count("English"), 1);
    // Command1 is triggered twice; the language list and its single English entry are unchanged.
    h.window->menus().Command1->trigger();
    h.window->menus().Command1->trigger();
    QCOMPARE(h.context.languages.ListLanguages(), before);
    const QString text = QString::fromUtf8(h.home.read("Localization.txt"));
    QCOMPARE(text.count("<LANGUAGE_NAME>English</LANGUAGE_NAME>"), 1);
    // The entry tag appears twice, once per group, so the second press replaced the English group
    // instead of adding one.
    QCOMPARE(text.count("<frmMain_cmdAddFeed>"), 2);  // English and German, once each
  }

  void closingWhileAFeedIsCheckedUnloadsCleanly() {
    TestHttpServer server;
    server.route("/slow.xml", {.body = slowFeed(), .held = true});
    Harness h;
    h.load();
    h.window->show();
    // The scheduler is on and the timer armed before the close.
    h.context.settings.schedulerEnabled = 1;
    h.window->EnableSchedule(false);
    bool unloaded = false;
    connect(h.window.get(), &frmMain::unloaded, this, [&] { unloaded = true; });
    // Closed while the feed's request waits at the server, which never answers.
    connect(&server, &TestHttpServer::requestHeld, this, [&] { h.window->close(); });
    h.window->OpenFeedWindow("Slow", "AAAAAAAA-0000-0000-0000-000000000003", server.url("/slow.xml").toString(),
                             FeedType::RSS, true);
    // Unloading still completes: the viewers are gone, the timer is off, the scheduler is not
    // running and the log ends with a pause line.
    QTRY_VERIFY_WITH_TIMEOUT(unloaded, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(h.window->viewers().isEmpty(), 5000);
    QVERIFY(!h.window->tmrSchedule().isEnabled());
    QVERIFY(!h.context.scheduler.Running);
    QVERIFY(h.log.last().contains(QStringLiteral("Paused/Stopped")));
  }

  void translationsReachTheMenusAndButtons() {
    Harness h;
    h.home.write("Localization.txt",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<XML_DIZ_INFO>\r\n"
                 "<LANGUAGE_GROUP xml:lang=\"de\">\r\n<LANGUAGE_NAME>Deutsch</LANGUAGE_NAME>\r\n"
                 "<TRANSLATION_ITEMS>\r\n"
                 "<frmMain_cmdAddFeed>Feed hinzufügen</frmMain_cmdAddFeed>\r\n"
                 "<frmMain_mnuCatRefresh>Aktualisieren</frmMain_mnuCatRefresh>\r\n"
                 "<frmMain_mnuFeedItemExport1>Als Text exportieren</frmMain_mnuFeedItemExport1>\r\n"
                 "<frmMain_mnuSubItem0>Kein Feed offen</frmMain_mnuSubItem0>\r\n"
                 "<frmOptionBar_grpCategories>Kategorien</frmOptionBar_grpCategories>\r\n"
                 "</TRANSLATION_ITEMS>\r\n</LANGUAGE_GROUP>\r\n</XML_DIZ_INFO>\r\n");
    // Deutsch is stored before load, so the load applies the German group to menus, buttons and
    // the option bar.
    h.context.userStore.setUserValue("Settings", "Language", "Deutsch");
    h.load();
    QCOMPARE(h.context.currentLanguage, QStringLiteral("Deutsch"));
    QCOMPARE(h.window->menus().cmdAddFeed->text(), QStringLiteral("Feed hinzufügen"));
    QCOMPARE(h.window->menus().mnuCatRefresh->text(), QStringLiteral("Aktualisieren"));
    // The mnuFeedItemExport1 entry reaches the text export item; the HTML item has no entry and
    // keeps its English caption.
    QCOMPARE(h.window->menus().mnuFeedItemExportTxt->text(), QStringLiteral("Als Text exportieren"));
    QCOMPARE(h.window->menus().mnuFeedItemExportHtml->text(), QStringLiteral("Export to HTML"));
    // The mnuSubItem0 entry sets the "No Feeds Open" item.
    QCOMPARE(h.window->menus().mnuSubItem->text(), QStringLiteral("Kein Feed offen"));
    QCOMPARE(h.window->optionBar()->groupHeader()->text(), QStringLiteral("Kategorien"));
  }

  // A desktop without a browser or a help viewer: the user is told, once,
  // what could not be opened.
  void whatNoProgramOpensIsTold() {
    Harness h;
    h.load();
    // Every open now fails; earlier boxes are cleared, so only those from the two commands below
    // are counted.
    h.platform.openSucceeds = false;
    h.messages.clear();
    h.context.identity.website = "https://tidewell.example.org";
    h.window->mnuHelpWebsite_Click();
    h.window->menus().mnuHelpFile->trigger();
    const QString told = h.context.languages.getMessages(QStringLiteral("MSG_LNK_NOPROGRAM"));
    // One box per failed open, in order, each MSG_LNK_NOPROGRAM with its target filled in by arg.
    QCOMPARE(h.messages.texts(), (QStringList{told.arg(QStringLiteral("https://tidewell.example.org")),
                                              told.arg(h.context.paths.helpFile())}));
  }

  void websiteAndSplash() {
    Harness h;
    h.load();
    h.context.identity.website = "tidewell.example.org";
    h.window->cmdWebsite_Click();
    QCOMPARE(h.opened.last(), QStringLiteral("http://tidewell.example.org"));
    h.context.identity.website = "https://tidewell.example.org";
    h.window->mnuHelpWebsite_Click();
    QCOMPARE(h.opened.last(), QStringLiteral("https://tidewell.example.org"));
    // The about box's link goes the same way.
    h.opened.clear();
    h.window->mnuAboutItem_Click();
    auto* about = h.window->findChild<frmAbout*>();
    QVERIFY(about != nullptr);
    // The about box's link, activated with "#", opens the website rather than "#".
    emit about->findChild<QLabel*>("lblWebsite")->linkActivated("#");
    QCOMPARE(h.opened, QStringList{"https://tidewell.example.org"});
    about->close();

    // With chkSplash at "1" the splash stays invisible, yet it still counts up to kDoneCount and
    // calls the elapsed callback.
    h.context.userStore.setMachineValue("Settings", "chkSplash", "1");
    frmSplash splash(h.context);
    bool elapsed = false;
    splash.setOnElapsed([&] { elapsed = true; });
    splash.start();
    QVERIFY(splash.keptInvisible());
    QVERIFY(!splash.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(elapsed, 5000);
    QCOMPARE(splash.counter(), frmSplash::kDoneCount);
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
