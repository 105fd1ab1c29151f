/*
 * Builds and runs the main window. The constructor creates the notifier, tray, menus, tab area,
 * tree commands, status bar and schedule controller. Form_Load then adds the docked option bar,
 * which holds the category tree, and after it the objects that need that tree: the reading
 * controller and the smart and account commands. Only then does it apply language, theme and keys.
 * Most menu handlers forward to TreeCommands, to the active viewer as action strings through
 * passToViewer, or to a modal dialog run through Platform. The unloading_ flag lets close events
 * pass straight through and stops tray hiding and menu rebuilds during teardown.
 */
#include "app/ui/frmMain.h"

#include "app/ui/FeedTabs.h"

#include "TidewellConfig.h"
#include "app/AppContext.h"
#include "app/ui/AccountCommands.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainMenus.h"
#include "app/ui/MarkReadUndo.h"
#include "app/ui/OpmlTransfer.h"
#include "app/ui/ReadingController.h"
#include "app/ui/ScheduleController.h"
#include "app/ui/SmartCommands.h"
#include "app/ui/SystemTray.h"
#include "app/ui/TrayCommands.h"
#include "app/ui/TreeCommands.h"
#include "app/ui/UpdateProgress.h"
#include "app/ui/frmAbout.h"
#include "app/ui/frmConfirmClose.h"
#include "app/ui/frmShortcuts.h"
#include "core/AppFolderSetup.h"
#include "core/Utilities.h"
#include "core/ui/Platform.h"
#include "email/ui/SendItemByEmail.h"
#include "feeddb/FeedType.h"
#include "feeddb/mFeeds.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/frmOptionBar.h"
#include "feeds/ui/LinkOpener.h"
#include "feeds/ui/ViewerReading.h"
#include "feeds/ui/frmViewFeed.h"
#include "l10n/ui/QtLanguage.h"
#include "l10n/ui/WindowLocalizer.h"
#include "l10n/ui/frmLanguage.h"
#include "scheduler/NotificationService.h"
#include "scheduler/ui/DesktopNotifier.h"
#include "scheduler/ui/frmScheduler.h"
#include "settings/CommandKeys.h"
#include "settings/KeyBindings.h"
#include "settings/ui/ThemePalette.h"
#include "settings/ui/frmAppSettings.h"
#include "settings/ui/frmEmailSettings.h"
#include "sync/AccountTree.h"
#include "sync/AccountsFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace tidewell {

namespace {

// This is the user-store section that holds the Language and showHelp values.
const QString kSettings = QStringLiteral("Settings");

}  // namespace

frmMain::frmMain(AppContext& context, Platform& platform, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      platform_(platform),
      theme_(std::make_unique<ThemePalette>()),
      qtLanguage_(std::make_unique<QtLanguage>()) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(context_.identity.programName);
  resize(1180, 760);
  setDockOptions(QMainWindow::AnimatedDocks);
  // Notifications go over the session D-Bus, under the program's name and its desktop id.
  notificationService_ = std::make_unique<NotificationService>(
      QDBusConnection::sessionBus(), context_.identity.programName, QString::fromUtf8(config::kDesktopId));
  notifier_ = std::make_unique<DesktopNotifier>(context_.languages, notificationService_.get(), platform_);
  // The preference is read again on every call, and settings are reloaded first, so a change saved
  // elsewhere takes effect at the next notification. A value of 1 means popups are on.
  notifier_->setPopupPreference([this] {
    context_.settings.LoadAppSettings();
    return context_.settings.popupNotifications == 1;
  });
  connect(notifier_.get(), &DesktopNotifier::feedRequested, this, &frmMain::showFeedFromAnnouncement);
  opml_ = new OpmlTransfer(context_, *this, platform_);

  menus_ = std::make_unique<MainMenus>(this);
  tray_ = new SystemTray(*this, context_, *menus_, platform_);
  trayCommands_ = std::make_unique<TrayCommands>(*this, *tray_, platform_);
  connect(tray_, &SystemTray::commandChosen, this, &frmMain::HandleSystrayMenu);

  QAction* toPopup = menus_->mnuToolsNotification;
  // The notification menu entry is enabled while a popup exists and disabled again when that popup
  // is destroyed. Using toPopup as the context ties both connections to the action's life.
  connect(notifier_.get(), &DesktopNotifier::popupCreated, toPopup, [toPopup](frmNotification* popup) {
    toPopup->setEnabled(true);
    QObject::connect(popup, &QObject::destroyed, toPopup, [toPopup] { toPopup->setEnabled(false); });
  });
  connect(toPopup, &QAction::triggered, this, [this] {
    if (frmNotification* popup = notifier_->currentPopup()) popup->takeKeyboardFocus();
  });
  // FeedTabs owns the MDI area; oTabs_ keeps a direct pointer to it for the central widget and the
  // theme.
  tabs_ = new FeedTabs(this, menus_->mnuWindows, menus_->mnuSubItem);
  oTabs_ = tabs_->area();
  treeCommands_ = std::make_unique<TreeCommands>(context_, platform_, *this, *tabs_);
  setCentralWidget(oTabs_);

  buildStatusBar();
  // The schedule controller is given the fourth status panel, so buildStatusBar has to run before
  // this.
  schedule_ = std::make_unique<ScheduleController>(context_, platform_, notifier_.get(),
                                                   *menus_->mnuToolsExecuteSchedule, *panels_[3]);
  connectMainCommands(*this, *menus_);
}

frmMain::~frmMain() {
  // The viewers and their frames talk to this window while they go away:
  // they go first, while it is still whole.
  unloading_ = true;
  tabs_->setUnloading();
  const QList<QMdiSubWindow*> windows = oTabs_->subWindowList();
  for (QMdiSubWindow* sub : windows) sub->disconnect(this);
  qDeleteAll(windows);
}

void frmMain::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("ucStatus"));
  bar->setSizeGripEnabled(true);
  // There are four panels. The first stretches on the left; the others are permanent widgets on
  // the right. The second gets the date in retranslate, and the fourth is the schedule's status.
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QStringLiteral("ucStatusPanel%1").arg(i + 1));
    panels_[i]->setContentsMargins(6, 0, 6, 0);
  }
  panels_[0]->setText(QStringLiteral("Ready"));
  bar->addWidget(panels_[0], 1);
  for (int i = 1; i < 4; ++i) bar->addPermanentWidget(panels_[i]);
  panels_[3]->setText(QStringLiteral("Status: Ready."));
}

// The numbers are 1-based: statusPanel(4) returns panels_[3], and any number outside 1 to 4
// returns null.
QLabel* frmMain::statusPanel(int number) const { return number >= 1 && number <= 4 ? panels_[number - 1] : nullptr; }

void frmMain::Form_Load() {
  setWindowTitle(context_.identity.programName);
  // A folder that cannot be prepared shows its own messages when the tree
  // loads: there is nothing more to tell here.
  (void)PrepareAppFolder(context_.paths);

  // The category tree exists only from here on, and tvCategories returns null until then.
  ucFormDock_ = new frmOptionBar(context_, *this, this);
  addDockWidget(Qt::LeftDockWidgetArea, ucFormDock_);
  resizeDocks({ucFormDock_}, {270}, Qt::Horizontal);
  connect(ucFormDock_, &frmOptionBar::closedByUser, this, [this] { menus_->mnuToolsOptionBar->setChecked(false); });
  // Before the language is applied: its menu entries are localized with the rest.
  reading_ = new ReadingController(context_, *this);
  // A scheduled run also syncs the accounts in the background.
  connect(schedule_.get(), &ScheduleController::runStarted, reading_, &ReadingController::syncAccountsInBackground);
  smart_ = new SmartCommands(context_, platform_, *this);
  // Both the smart commands and the account commands receive every node-menu request.
  // SmartCommands returns early unless the node is one of its own.
  connect(tvCategories(), &CategoryTreeWidget::nodeMenuRequested, smart_, &SmartCommands::popupNodeMenu);
  accountCommands_ = new AccountCommands(context_, platform_, *this, *tabs_);
  connect(tvCategories(), &CategoryTreeWidget::nodeMenuRequested, accountCommands_, &AccountCommands::popupNodeMenu);
  connect(menus_->mnuFileAddAccount, &QAction::triggered, accountCommands_, &AccountCommands::addAccount);
  connect(menus_->mnuFileEditAccount, &QAction::triggered, accountCommands_, &AccountCommands::editSelectedAccount);
  connect(reading_->menus().mnuFeedItemLabels, &QAction::triggered, smart_, &SmartCommands::editLabels);

  rebuildWindowsMenu();
  // Sending needs an item: the first click on one enables it.
  menus_->mnuToolsSendByEmail->setEnabled(false);
  menus_->cmdEmail->setEnabled(false);
  // The raw value, with an empty default, tells whether a language has ever been stored; empty
  // means this is the first run. The language itself falls back to the default twice: when the key
  // is missing and when it is stored empty.
  const QString firstRunMarker = context_.userStore.userValue(kSettings, QStringLiteral("Language"), QString());
  context_.currentLanguage =
      context_.userStore.userValue(kSettings, QStringLiteral("Language"), clsLanguages::kDefaultLanguage);
  if (context_.currentLanguage.isEmpty()) context_.currentLanguage = clsLanguages::kDefaultLanguage;
  WindowLocalizer(context_.languages).ChangeLanguageMDI(this, context_.currentLanguage);
  qtLanguage_->follow(context_.languages);
  // The docked panel localized itself before the language was known.
  WindowLocalizer(context_.languages).applyLoaded(ucFormDock_);
  // retranslate runs here once the language is known, and again below, after the tray and theme
  // are set up. The Show/Hide caption depends on whether the window is in the tray.
  retranslate();
  if (firstRunMarker.isEmpty()) {
    context_.userStore.setUserValue(kSettings, QStringLiteral("Language"), clsLanguages::kDefaultLanguage);
    // On the first run the default is stored first, then the language window is shown modally.
    showLanguageWindow(true);
  }

  context_.settings.LoadAppSettings();
  applyTheme();
  applyKeys();

  if (context_.commandSwitch == CommandSwitch::StartInTray) AddToSystemTray();

  // Saved scheduler settings re-enable the schedule without reloading it; the first call here does
  // reload.
  context_.settings.setSchedulerSavedHandler([this] { EnableSchedule(false); });
  EnableSchedule(true);

  QIcon icon;
  // One file per size is added to a single icon, and the platform picks the size it needs.
  for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
    icon.addFile(QStringLiteral(":/icons/tidewell-%1.png").arg(QLatin1String(size)));
  setWindowIcon(icon);

  retranslate();

  reading_->restoreLayout();

  // The help file opens only while showHelp is "1", which is also its default when missing.
  // processEvents lets the opening go through before the value is set to "0" in both the user and
  // the machine store, so later starts skip it.
  if (context_.userStore.userValue(kSettings, QStringLiteral("showHelp"), QStringLiteral("1")) == QLatin1String("1")) {
    openHelpFile();
    QCoreApplication::processEvents();
    context_.userStore.setUserValue(kSettings, QStringLiteral("showHelp"), QStringLiteral("0"));
    context_.userStore.setMachineValue(kSettings, QStringLiteral("showHelp"), QStringLiteral("0"));
  }
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (unloading_) {
    event->accept();
    return;
  }
  // The confirmation dialog appears only when the settings ask for it. Otherwise the window closes
  // at once.
  if (context_.settings.GetConfirmClose()) {
    if (!confirmClose()) {
      event->ignore();
      // "Keep Running": a window already in the tray stays there, with its
      // icon; a shown one goes there the way a minimise sends it.
      if (tray_->inTray()) {
        tray_->AddToSystemTray();
      } else {
        showMinimized();
      }
      return;
    }
  }
  // Form_Unload runs before the event is accepted, so the schedule stops and the layout is saved
  // while the window is still whole.
  Form_Unload();
  event->accept();
}

void frmMain::Form_Unload() {
  unloading_ = true;
  // A scheduled check in progress stops before its next feed.
  schedule_->stop();
  tray_->remove();
  if (reading_) reading_->saveLayout();
  for (frmViewFeed* viewer : viewers()) viewer->forceClose();
  emit unloaded();
}

void frmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Only a minimise that does not happen during unload sends the window toward the tray.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && !unloading_) {
    // After the state change has run its course: showMinimized() shows the
    // window again right after this event, which would undo the hide.
    QTimer::singleShot(0, &lifetime_, [this] {
      // Using lifetime_ as the context drops the queued call if that object is destroyed first.
      // The state is checked again when the call runs, because it may have changed in between.
      if ((windowState() & Qt::WindowMinimized) && !unloading_ && !tray_->inTray()) AddToSystemTray();
    });
  }
}

void frmMain::retranslate() {
  const clsLanguages& l = context_.languages;
  setWindowTitle(context_.identity.programName + l.getMessages(QStringLiteral("MSG_WND_BY")) +
                 context_.identity.companyName);
  menus_->cmdWebsite->setToolTip(l.getMessages(QStringLiteral("MSG_WND_VISIT")) + context_.identity.website);
  // The button shows only a picture: its tip is what a screen reader says.
  menus_->cmdWebsite->setAccessibleName(menus_->cmdWebsite->toolTip());
  tabs_->setAccessibleName(l.getMessages(QStringLiteral("MSG_ACC_TABS")));
  // The caption says Hide only when the window is visible, not in the tray, and a tray icon
  // exists. Otherwise it says Show.
  const bool shown = isVisible() && !tray_->inTray();
  menus_->mnuSysTrayShow->setText(
      l.getMessages(shown && tray_->oSysTray() ? QStringLiteral("MSG_WND_HIDE") : QStringLiteral("MSG_WND_SHOW")));
  // The fourth panel is reset to Ready only when no schedule run is writing its own status there.
  if (!schedule_->running()) panels_[3]->setText(l.getMessages(QStringLiteral("MSG_WND_READY")));
  // The day in the language's own words.
  panels_[1]->setText(QLocale().toString(QDate::currentDate(), QStringLiteral("dddd, dd MMMM yyyy")));
  // Parts that are created later, in Form_Load, are skipped while they do not exist yet.
  if (CategoryTreeWidget* tree = tvCategories()) tree->retranslate();
  if (accountCommands_ != nullptr) accountCommands_->retranslate();
  if (reading_ != nullptr) {
    reading_->progress()->retranslate();
    reading_->marks()->retranslate();
  }
}

void frmMain::AddToSystemTray() { tray_->putWindowInTray(); }

bool frmMain::inSystemTray() const { return tray_->inTray(); }

void frmMain::HandleSystrayMenu(const QString& action) { trayCommands_->run(action); }

void frmMain::showFeedFromAnnouncement(const QString& feedId) {
  const std::optional<FeedRecord> feed = mFeeds(context_.paths, context_.messages).FindFeed(feedId);
  if (!feed) return;  // deleted since the announcement
  showFromAnotherStart();
  // A feed opened from an announcement does not check for new items.
  OpenFeedWindow(feed->name, feed->id, feed->url, feed->type, false);
}

void frmMain::showFromAnotherStart() {
  // During unload the tray does not bring the window back.
  if (!unloading_) tray_->bringWindowForward();
}

void frmMain::UnloadAllForms() {
  // Every visible top-level window except this one is a candidate to close.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == this || !window->isVisible()) continue;
    // The program's own windows only: Qt's helper windows (on X11 the tray
    // icon is one, and menus and tooltips) are not ours to close.
    const bool ours =
        qobject_cast<QDialog*>(window) != nullptr || window->objectName().startsWith(QLatin1String("frm"));
    if (ours) window->close();
  }
}

// --- Scheduler timer -------------------------------------------------------

void frmMain::EnableSchedule(bool reload) { schedule_->EnableSchedule(reload); }
void frmMain::tmrSchedule_Timer() { schedule_->tmrSchedule_Timer(); }
void frmMain::scheduleEnded() { schedule_->scheduleEnded(); }
ScheduleTimer& frmMain::tmrSchedule() { return schedule_->timer(); }
mScheduler& frmMain::scheduler() { return schedule_->scheduler(); }

// --- Feed windows ----------------------------------------------------------

QList<frmViewFeed*> frmMain::viewers() const { return tabs_->viewers(); }

frmViewFeed* frmMain::activeViewer() const { return tabs_->activeViewer(); }

// Open feeds are found by URL. With activate set, the tab found is brought forward.
bool frmMain::IsFeedOpen(const QString& url, bool activate) { return tabs_->find(url, activate) != nullptr; }

void frmMain::OpenFeedWindow(const QString& caption, const QString& id, const QString& url, FeedType type,
                             bool checkForNewItems) {
  FeedRecord feed;
  feed.id = id;
  feed.url = url;
  feed.name = caption;
  feed.type = type;
  // For an already open URL, the existing tab is activated, and activeViewer then returns it. That
  // viewer takes the new record and reloads, and no second tab opens.
  if (IsFeedOpen(url, true)) {
    if (frmViewFeed* viewer = activeViewer()) {
      viewer->setFeed(feed);
      viewer->setCheckForNewItems(checkForNewItems);
      viewer->LoadFeedData(false);
    }
    return;
  }
  frmViewFeed* viewer = newViewer(feed);
  viewer->setCheckForNewItems(checkForNewItems);
  addViewer(viewer, type);
}

void frmMain::OpenQueryWindow(const QString& caption, const QString& query) {
  FeedRecord feed;
  // Its own address, so that opening it again finds its tab.
  feed.id = QStringLiteral("query:") + query;
  feed.url = feed.id;
  feed.name = caption;
  if (IsFeedOpen(feed.url, true)) {
    // Opening the same query again reloads the stored items in its existing tab.
    if (frmViewFeed* viewer = activeViewer()) viewer->reading().reloadStored();
    return;
  }
  frmViewFeed* viewer = newViewer(feed);
  viewer->setQuery(query);
  // Query windows are added as RSS.
  addViewer(viewer, FeedType::RSS);
}

QString frmMain::feedName(const QString& feedId) const {
  const QTreeWidgetItem* node = tvCategories()->findKey(feedId);
  // A feed with no node in the tree is named by its id.
  return node ? node->text(0) : feedId;
}

std::vector<QueryFeed> frmMain::queryFeeds() const { return tvCategories()->queryFeeds(); }

frmViewFeed* frmMain::newViewer(const FeedRecord& feed) {
  auto* viewer = new frmViewFeed(context_, platform_, *this, feed);
  // Where the link under the pointer leads, as a browser shows it.
  connect(viewer, &frmViewFeed::linkHovered, this, [this](const QString& address) {
    if (address.isEmpty()) {
      statusBar()->clearMessage();
    } else {
      statusBar()->showMessage(address);
    }
  });
  return viewer;
}

void frmMain::addViewer(frmViewFeed* viewer, FeedType type) {
  // The reading controller, if it exists yet, learns of the viewer before the viewer gets its tab.
  if (reading_) reading_->viewerOpened(*viewer);
  tabs_->add(viewer, type);
  refreshTabs();
}

void frmMain::feedRenamed(const QString& id, const QString& name) { tabs_->rename(id, name); }

std::vector<CategoryNode> frmMain::accountNodes() const {
  // If the accounts file fails to load, there are no account nodes. Feeds with no category are
  // shown under the localized name given here.
  return AccountTree::nodes(AccountsFile(context_.paths).load().valueOr({}),
                            context_.languages.getMessages(QStringLiteral("MSG_IDX_ACCOUNTNOCATEGORY")));
}

void frmMain::refreshTabs() {
  // Tabs follow their windows' titles; the window list follows the tabs.
  if (!unloading_) rebuildWindowsMenu();
}

void frmMain::rebuildWindowsMenu() { tabs_->rebuildWindowsMenu(); }

void frmMain::enableSendByEmail() {
  menus_->mnuToolsSendByEmail->setEnabled(true);
  menus_->cmdEmail->setEnabled(true);
}

void frmMain::popupItemMenu(const QPoint& globalPos) {
  // The enclosure entries only for an item that has one.
  const frmViewFeed* viewer = activeViewer();
  // There has to be an active viewer whose selected item has a non-empty enclosure for the
  // enclosure entries to be enabled.
  const bool enclosure = viewer != nullptr && !viewer->selectedEnclosure().isEmpty();
  menus_->mnuFeedItemPlay->setEnabled(enclosure);
  menus_->mnuFeedItemDownload->setEnabled(enclosure);
  menus_->mnuFeedItem->popup(globalPos);
}
void frmMain::popupFeedMenu(const QPoint& globalPos) { menus_->mnuFeeds->popup(globalPos); }
void frmMain::popupCategoryMenu(const QPoint& globalPos) { menus_->mnuCat->popup(globalPos); }
void frmMain::setNewFeedEnabled(bool enabled) { menus_->mnuCatNewFeed->setEnabled(enabled); }

void frmMain::nextUnreadAfter(const QString& feedId) {
  if (reading_) reading_->nextUnreadAfter(feedId);
}

void frmMain::deleteSelectedItem() { mnuFeedItemDel_Click(); }

CategoryTreeWidget* frmMain::tvCategories() const { return ucFormDock_ ? ucFormDock_->tvCategories() : nullptr; }

QTreeWidgetItem* frmMain::selectedNode() const {
  CategoryTreeWidget* tree = tvCategories();
  return tree ? tree->selectedNode() : nullptr;
}

void frmMain::passToViewer(const QString& action) {
  // Without an active viewer the action is dropped.
  if (frmViewFeed* viewer = activeViewer()) viewer->HandlePopupMenu(action);
}

void frmMain::openSelectedFeed(bool check) {
  QTreeWidgetItem* node = selectedNode();
  if (!CategoryTreeWidget::isFeed(node)) return;
  // The node's key is the feed id, and its tag is the feed's URL.
  OpenFeedWindow(node->text(0), CategoryTreeWidget::keyOf(node), CategoryTreeWidget::tagOf(node),
                 CategoryTreeWidget::feedTypeOf(node), check);
}

void frmMain::openHelpFile() {
  const QString help = context_.paths.helpFile();
  // A missing help file opens nothing and shows no message.
  if (util::FileExists(help)) LinkOpener(platform_, context_.messages, context_.languages).openFile(help);
}

// --- Commands ----------------------------------------------------------------

void frmMain::mnuFileItem_Click() { close(); }

void frmMain::mnuCatNew_Click() { treeCommands_->newCategory(); }
void frmMain::mnuCatEdit_Click() { treeCommands_->editCategory(); }
void frmMain::mnuCatDel_Click() { treeCommands_->deleteCategory(); }
void frmMain::mnuCatNewFeed_Click() { mnuFeedsAdd_Click(); }
void frmMain::mnuCatRefresh_Click() { treeCommands_->reloadTree(); }
void frmMain::mnuFeedsCheck_Click() { openSelectedFeed(true); }
void frmMain::mnuFeedsOpen_Click() { openSelectedFeed(false); }
void frmMain::mnuFeedsAdd_Click() { treeCommands_->addFeed(); }
void frmMain::mnuFeedsEdit_Click() { treeCommands_->editFeed(); }
void frmMain::mnuFeedsDel_Click() { treeCommands_->deleteFeed(); }
void frmMain::mnuFeedsMove_Click() { treeCommands_->moveFeed(); }

void frmMain::mnuToolsEmailSettings_Click() {
  frmEmailSettings dialog(context_, this);
  platform_.runModal(dialog);
}

void frmMain::mnuToolsSchedule_Click() {
  frmScheduler dialog(context_, this);
  platform_.runModal(dialog);
}

void frmMain::mnuToolsAppSettings_Click() {
  frmAppSettings dialog(context_, this);
  // The theme is applied again only when the settings dialog is accepted.
  if (platform_.runModal(dialog) == QDialog::Accepted) applyTheme();
}

QString frmMain::commandOf(const QAction* action) {
  const QVariant index = action->property(WindowLocalizer::kIndexProperty);
  // The command name is the action's object name, plus its localizer index when it has one. For
  // example, an action named "mnuX" with index 2 gives "mnuX2".
  return index.isValid() ? action->objectName() + QString::number(index.toInt()) : action->objectName();
}

void frmMain::applyKeys() {
  const QMap<QString, QString> keys = KeyBindings(context_.paths, context_.messages).keys();
  for (QAction* action : findChildren<QAction*>()) {
    const QString command = commandOf(action);
    // Only commands that have a stored binding change. Every other action keeps whatever shortcut
    // it already had.
    if (keys.contains(command)) action->setShortcut(QKeySequence(keys.value(command), QKeySequence::PortableText));
  }
}

QString frmMain::listCommandFor(const QKeySequence& key) const {
  // Until Form_Load has created the reading controller, the base class decides.
  if (reading_ == nullptr) return ViewerHost::listCommandFor(key);
  const std::pair<const QAction*, const char*> commands[] = {{reading_->menus().mnuFeedsNextUnread, "next"},
                                                             {reading_->menus().mnuFeedItemStar, "star"},
                                                             {reading_->menus().mnuFeedItemUnread, "unread"},
                                                             {reading_->menus().mnuFeedItemLabels, "labels"},
                                                             {menus_->mnuFeedItemDel, "delete"}};
  for (const auto& [action, command] : commands) {
    // Actions without a shortcut are skipped, so an empty key never matches an unbound action. The
    // first action whose shortcut matches wins, and an empty string is returned when none does.
    if (!action->shortcut().isEmpty() && action->shortcut() == key) return QLatin1String(command);
  }
  return {};
}

void frmMain::editSelectedLabels() { smart_->editLabels(); }

void frmMain::mnuToolsShortcuts_Click() {
  QMap<QString, QString> captions;
  for (QAction* action : findChildren<QAction*>()) {
    const QString command = commandOf(action);
    // The dialog lists only commands that CommandKeys knows, each with its action's current
    // caption.
    if (CommandKeys::known(command)) captions.insert(command, action->text());
  }
  frmShortcuts dialog(context_, captions, this);
  // New bindings take effect only when the dialog is accepted.
  if (platform_.runModal(dialog) == QDialog::Accepted) applyKeys();
}

void frmMain::applyTheme() {
  theme_->apply(context_.settings.theme);
  // The tab area's background is a brush of its own, not a colour it reads.
  oTabs_->setBackground(QApplication::palette().brush(QPalette::Window));
}

void frmMain::mnuToolsSendByEmail_Click() { mnuFeedItemEmail_Click(); }

void frmMain::mnuToolsExecuteSchedule_Click() { tmrSchedule_Timer(); }

// The bar is toggled from whether the dock is visible right now.
void frmMain::mnuToolsOptionBar_Click() { setOptionBarShown(!ucFormDock_->isVisible()); }

void frmMain::setOptionBarShown(bool shown) {
  // The menu's check mark is set even when there is no dock to show.
  menus_->mnuToolsOptionBar->setChecked(shown);
  if (ucFormDock_) ucFormDock_->setVisible(shown);
}

void frmMain::mnuLanguageItem_Click() { showLanguageWindow(false); }

void frmMain::showLanguageWindow(bool modal) {
  // The modal and the modeless language windows share this callback. It switches the window's
  // language, then Qt's own translations, then the dock, each open viewer, and finally the
  // window's own texts.
  auto apply = [this](const QString& language) {
    WindowLocalizer localizer(context_.languages);
    localizer.ChangeLanguageMDI(this, language);
    qtLanguage_->follow(context_.languages);
    if (ucFormDock_ != nullptr) localizer.applyLoaded(ucFormDock_);
    // Open viewers take the new column headers too.
    for (frmViewFeed* viewer : viewers()) {
      localizer.applyLoaded(viewer);
      viewer->retranslate();
    }
    retranslate();
  };
  // The modal form is used on the first run from Form_Load. The modeless window deletes itself
  // when it closes.
  if (modal) {
    frmLanguage dialog(context_, platform_, apply, this);
    platform_.runModal(dialog);
    return;
  }
  auto* window = new frmLanguage(context_, platform_, apply, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

bool frmMain::confirmClose() {
  frmConfirmClose dialog(context_, this);
  dialog.setTrayAvailable(tray_->available());
  platform_.runModal(dialog);
  // The dialog's result is read as a bool. A non-zero result lets the close go on, and zero means
  // Keep Running.
  return dialog.result();
}

void frmMain::mnuHelpFile_Click() { openHelpFile(); }

void frmMain::mnuAboutItem_Click() {
  auto* about = new frmAbout(context_, this);
  connect(about, &frmAbout::websiteRequested, this, &frmMain::cmdWebsite_Click);
  about->show();
}

void frmMain::mnuHelpWebsite_Click() { cmdWebsite_Click(); }

void frmMain::cmdWebsite_Click() {
  QString address = context_.identity.website;
  if (!address.contains(QLatin1String("https://")) && !address.contains(QLatin1String("http://"))) {
    address.prepend(QStringLiteral("http://"));
  }
  openLink(address, LinkPolicy::Use::Web);
}

bool frmMain::openLink(const QString& address, LinkPolicy::Use use) {
  return LinkOpener(platform_, context_.messages, context_.languages).open(address, use);
}

void frmMain::cmdWindows_Click() {
  // Below the button: the keyboard clicks it too, away from the pointer.
  QToolButton* button = menus_->cmdWindows;
  // The menu opens at the button's bottom-left corner.
  menus_->mnuWindows->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void frmMain::mnuFeedItemShow_Click() { passToViewer(QStringLiteral("show")); }
void frmMain::mnuFeedItemOnline_Click() { passToViewer(QStringLiteral("online")); }

void frmMain::mnuFeedItemDel_Click() {
  if (!activeViewer()) return;
  const clsLanguages& l = context_.languages;
  // The item is deleted only after a yes to the question.
  if (context_.messages.askYesNo(l.getMessages(QStringLiteral("MSG_DELETE5")),
                                 l.getMessages(QStringLiteral("MSG_DELETE3")))) {
    passToViewer(QStringLiteral("del"));
  }
}

void frmMain::mnuFeedItemExport_Click(int index) {
  // Index 0 exports HTML; any other index exports text.
  passToViewer(index == 0 ? QStringLiteral("html") : QStringLiteral("txt"));
}

void frmMain::mnuFeedItemEmail_Click() { passToViewer(QStringLiteral("email")); }

void frmMain::showEmailSettings() { mnuToolsEmailSettings_Click(); }

void frmMain::sendItemByEmail(const QString& channelName, const QString& title, const QString& link,
                              const QString& description) {
  // The viewer has made sure a server is set and email.tpl exists.
  ShowSendEmailWindow(context_, platform_, this, channelName, title, link, description);
}

// A localization file is written from the strings of this window and the dock.
void frmMain::Command1_Click() { WindowLocalizer(context_.languages).makeLocalizationFile({this, ucFormDock_}); }

}  // namespace tidewell
