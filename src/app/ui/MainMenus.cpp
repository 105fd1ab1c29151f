/*
 * Builds the main window's whole command surface in one constructor: the menu bar with its eight
 * menus, two free-standing pop-up menus parented to the window, a fixed toolbar of tool buttons,
 * and one window-level shortcut action. Four helpers in the anonymous namespace do the repeated
 * work. Each gives the new menu, action or button its control name as object name and, where
 * given, an icon from the Qt resource paths. Items appear in the order they are added, so the
 * order of the calls below is the on-screen order. Every created object gets a Qt parent (menu
 * bar, menu, toolbar or window), so the stored pointers are never deleted here.
 */
#include "app/ui/MainMenus.h"

#include "l10n/ui/WindowLocalizer.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>

namespace tidewell {

namespace {

// Names both the menu and the action that stands for it in the menu bar, so a lookup by control
// name finds either one; the menu bar creates the menu and is its parent.
QMenu* addMenu(QMenuBar* bar, const char* name, const QString& title) {
  QMenu* menu = bar->addMenu(title);
  menu->setObjectName(QLatin1String(name));
  menu->menuAction()->setObjectName(QLatin1String(name));
  return menu;
}

// An empty icon path, the default, leaves the action without an icon; a non-empty one is loaded as
// a QIcon, e.g. ":/icons/exit.png" for the Exit item.
QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QString& icon = {}) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  if (!icon.isEmpty()) action->setIcon(QIcon(icon));
  return action;
}

// For items that share one control name: the index property, keyed by
// WindowLocalizer::kIndexProperty, tells them apart, as with the two mnuFeedItemExport items
// below, indexes 0 and 1.
QAction* addArrayItem(QMenu* menu, const char* name, int index, const QString& caption, const QString& icon = {}) {
  QAction* action = addItem(menu, name, caption, icon);
  action->setProperty(WindowLocalizer::kIndexProperty, index);
  return action;
}

// Every toolbar button gets the same look: a 32 by 32 icon with its caption under it, flat until
// hovered (auto-raise), and at least 76 pixels wide whatever the caption's length. Callers may
// change these afterwards, as cmdWebsite does.
QToolButton* addButton(QToolBar* bar, const char* name, const QString& caption, const QString& icon) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  button->setText(caption);
  button->setIcon(QIcon(icon));
  button->setIconSize(QSize(32, 32));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setMinimumWidth(76);
  bar->addWidget(button);
  return button;
}

}  // namespace

MainMenus::MainMenus(QMainWindow* window) {
  QMenuBar* bar = window->menuBar();
  // The menu bar gets a control name like every menu and item below it.
  bar->setObjectName(QStringLiteral("mnuBar"));

  // The File menu; the ampersand in each menu title marks its keyboard mnemonic, Alt+F here.
  mnuFile = addMenu(bar, "mnuFile", QStringLiteral("&File"));
  mnuFileSmartFeed = addItem(mnuFile, "mnuFileSmartFeed", QStringLiteral("New Smart Feed..."));
  mnuFileAddAccount = addItem(mnuFile, "mnuFileAddAccount", QStringLiteral("Add Account..."));
  mnuFileEditAccount = addItem(mnuFile, "mnuFileEditAccount", QStringLiteral("Edit Account..."));
  mnuFile->addSeparator();
  mnuFileImportOpml = addItem(mnuFile, "mnuFileImportOpml", QStringLiteral("Import OPML..."));
  mnuFileExportOpml = addItem(mnuFile, "mnuFileExportOpml", QStringLiteral("Export OPML..."));
  mnuFile->addSeparator();
  // mnuFileItem is the Exit item, the last in File after the second separator.
  mnuFileItem = addItem(mnuFile, "mnuFileItem", QStringLiteral("Exit"), QStringLiteral(":/icons/exit.png"));

  mnuCat = addMenu(bar, "mnuCat", QStringLiteral("Feed &Manager"));
  mnuCatNew =
      addItem(mnuCat, "mnuCatNew", QStringLiteral("Add New Category"), QStringLiteral(":/icons/add-category-16.png"));
  mnuCatEdit = addItem(mnuCat, "mnuCatEdit", QStringLiteral("Edit Category Details"));
  mnuCatDel =
      addItem(mnuCat, "mnuCatDel", QStringLiteral("Delete selected Category"), QStringLiteral(":/icons/delete.png"));
  mnuCat->addSeparator();
  mnuCatNewFeed =
      addItem(mnuCat, "mnuCatNewFeed", QStringLiteral("Add New Feed"), QStringLiteral(":/icons/add-feed-16.png"));
  mnuCat->addSeparator();
  mnuCatRefresh = addItem(mnuCat, "mnuCatRefresh", QStringLiteral("Refresh"), QStringLiteral(":/icons/refresh.png"));

  mnuFeeds = addMenu(bar, "mnuFeeds", QStringLiteral("Fee&ds"));
  mnuFeedsCheck = addItem(mnuFeeds, "mnuFeedsCheck", QStringLiteral("Check for New Feed Items..."),
                          QStringLiteral(":/icons/refresh.png"));
  mnuFeedsOpen =
      addItem(mnuFeeds, "mnuFeedsOpen", QStringLiteral("Open Feed in Work area"), QStringLiteral(":/icons/open.png"));
  mnuFeeds->addSeparator();
  mnuFeedsAdd =
      addItem(mnuFeeds, "mnuFeedsAdd", QStringLiteral("Add New Feed"), QStringLiteral(":/icons/add-feed-16.png"));
  mnuFeedsEdit = addItem(mnuFeeds, "mnuFeedsEdit", QStringLiteral("Edit Feed Details"));
  mnuFeedsDel =
      addItem(mnuFeeds, "mnuFeedsDel", QStringLiteral("Delete selected Feed"), QStringLiteral(":/icons/delete.png"));
  mnuFeedsMove = addItem(mnuFeeds, "mnuFeedsMove", QStringLiteral("Move to Category..."));
  // A menu's default action is drawn in bold; here it is the check for new items.
  mnuFeeds->setDefaultAction(mnuFeedsCheck);

  mnuTools = addMenu(bar, "mnuTools", QStringLiteral("&Tools"));
  mnuToolsEmailSettings = addItem(mnuTools, "mnuToolsEmailSettings", QStringLiteral("Email Settings"),
                                  QStringLiteral(":/icons/email-16.png"));
  mnuToolsSchedule =
      addItem(mnuTools, "mnuToolsSchedule", QStringLiteral("Scheduler"), QStringLiteral(":/icons/schedule-16.png"));
  mnuToolsAppSettings = addItem(mnuTools, "mnuToolsAppSettings", QStringLiteral("Application Settings"),
                                QStringLiteral(":/icons/settings-16.png"));
  mnuToolsShortcuts = addItem(mnuTools, "mnuToolsShortcuts", QStringLiteral("Keyboard Shortcuts..."));
  mnuToolsRules = addItem(mnuTools, "mnuToolsRules", QStringLiteral("Rules..."));
  mnuTools->addSeparator();
  mnuToolsSendByEmail = addItem(mnuTools, "mnuToolsSendByEmail", QStringLiteral("Send by Email"));
  mnuToolsExecuteSchedule = addItem(mnuTools, "mnuToolsExecuteSchedule", QStringLiteral("Execute Schedule Now"));
  mnuToolsNotification = addItem(mnuTools, "mnuToolsNotification", QStringLiteral("Go to New Items Pop-up"));
  // The shortcut is registered now, but the action starts disabled, so Ctrl+Shift+N does nothing
  // until something enables it.
  mnuToolsNotification->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
  mnuToolsNotification->setEnabled(false);
  mnuTools->addSeparator();
  mnuToolsOptionBar = addItem(mnuTools, "mnuToolsOptionBar", QStringLiteral("Option Bar"));
  // Checkable and checked from the start, so the item starts ticked.
  mnuToolsOptionBar->setCheckable(true);
  mnuToolsOptionBar->setChecked(true);

  mnuWindows = addMenu(bar, "mnuWindows", QStringLiteral("&Windows"));
  // The Windows menu starts with one disabled entry whose caption is placeholderText(); it carries
  // index 0 like any indexed item.
  mnuSubItem = addArrayItem(mnuWindows, "mnuSubItem", 0, placeholderText());
  mnuSubItem->setEnabled(false);

  mnuLanguages = addMenu(bar, "mnuLanguages", QStringLiteral("&Languages"));
  mnuLanguageItem = addItem(mnuLanguages, "mnuLanguageItem", QStringLiteral("Change Languages"),
                            QStringLiteral(":/icons/language-16.png"));

  mnuHelp = addMenu(bar, "mnuHelp", QStringLiteral("&Help"));
  mnuHelpFile = addItem(mnuHelp, "mnuHelpFile", QStringLiteral("View Help"), QStringLiteral(":/icons/help.png"));
  mnuHelpFile->setShortcut(QKeySequence::HelpContents);

  mnuAbout = addMenu(bar, "mnuAbout", QStringLiteral("&About"));
  mnuAboutItem = addItem(mnuAbout, "mnuAboutItem", QStringLiteral("About this software"));
  mnuHelpWebsite =
      addItem(mnuAbout, "mnuHelpWebsite", QStringLiteral("Visit our Website"), QStringLiteral(":/icons/online.png"));

  // Not in the menu bar: parented to the window so it lives as long as the window, and shown only
  // where code pops it up.
  mnuFeedItem = new QMenu(window);
  mnuFeedItem->setObjectName(QStringLiteral("mnuFeedItem"));
  mnuFeedItemShow = addItem(mnuFeedItem, "mnuFeedItemShow", QStringLiteral("Show "));
  mnuFeedItemOnline =
      addItem(mnuFeedItem, "mnuFeedItemOnline", QStringLiteral("View Online"), QStringLiteral(":/icons/online.png"));
  mnuFeedItemPlay = addItem(mnuFeedItem, "mnuFeedItemPlay", QStringLiteral("Play"));
  mnuFeedItemDownload = addItem(mnuFeedItem, "mnuFeedItemDownload", QStringLiteral("Download enclosure"));
  mnuFeedItem->addSeparator();
  mnuFeedItemDel =
      addItem(mnuFeedItem, "mnuFeedItemDel", QStringLiteral("Delete"), QStringLiteral(":/icons/delete.png"));
  mnuFeedItem->addSeparator();
  // Both export items share the object name mnuFeedItemExport; only their index property, 0 for
  // HTML and 1 for TXT, distinguishes them.
  mnuFeedItemExportHtml = addArrayItem(mnuFeedItem, "mnuFeedItemExport", 0, QStringLiteral("Export to HTML"),
                                       QStringLiteral(":/icons/export.png"));
  mnuFeedItemExportTxt = addArrayItem(mnuFeedItem, "mnuFeedItemExport", 1, QStringLiteral("Export to TXT"));
  mnuFeedItem->addSeparator();
  mnuFeedItemEmail =
      addItem(mnuFeedItem, "mnuFeedItemEmail", QStringLiteral("Send as Email"), QStringLiteral(":/icons/email-16.png"));
  // Show is the item menu's default, drawn bold.
  mnuFeedItem->setDefaultAction(mnuFeedItemShow);

  // The tray menu is parented to the window as well. Unlike the other menus' separators, its
  // separators get names, mnuSysTrayLine1 to mnuSysTrayLine4, so they too can be found by name.
  mnuSysTray = new QMenu(window);
  mnuSysTray->setObjectName(QStringLiteral("mnuSysTray"));
  mnuSysTrayShow = addItem(mnuSysTray, "mnuSysTrayShow", QStringLiteral("Show"));
  mnuSysTray->addSeparator()->setObjectName(QStringLiteral("mnuSysTrayLine1"));
  mnuSysTrayAddFeed = addItem(mnuSysTray, "mnuSysTrayAddFeed", QStringLiteral("Add New Feed"));
  mnuSysTray->addSeparator()->setObjectName(QStringLiteral("mnuSysTrayLine2"));
  mnuSysTrayEmailSettings = addItem(mnuSysTray, "mnuSysTrayEmailSettings", QStringLiteral("Email Settings"));
  mnuSysTraySchedule = addItem(mnuSysTray, "mnuSysTraySchedule", QStringLiteral("Scheduler Settings"));
  mnuSysTrayAppSettings = addItem(mnuSysTray, "mnuSysTrayAppSettings", QStringLiteral("Application Settings"));
  mnuSysTray->addSeparator()->setObjectName(QStringLiteral("mnuSysTrayLine3"));
  mnuSysTrayHelpFile = addItem(mnuSysTray, "mnuSysTrayHelpFile", QStringLiteral("Help File"));
  mnuSysTrayContactUs = addItem(mnuSysTray, "mnuSysTrayContactUs", QStringLiteral("Contact Us"));
  mnuSysTrayWebsite = addItem(mnuSysTray, "mnuSysTrayWebsite", QStringLiteral("Visit Product Website"));
  mnuSysTray->addSeparator()->setObjectName(QStringLiteral("mnuSysTrayLine4"));
  mnuSysTrayExit = addItem(mnuSysTray, "mnuSysTrayExit", QStringLiteral("Close"));
  // Show is the tray menu's default, drawn bold.
  mnuSysTray->setDefaultAction(mnuSysTrayShow);

  // A fixed toolbar: it can't be moved or floated, and hiding its toggle-view action keeps it out
  // of the main window's toolbar context menu, so the user can't switch it off there.
  toolbar = window->addToolBar(QStringLiteral("Toolbar"));
  toolbar->setObjectName(QStringLiteral("tbMain"));
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setIconSize(QSize(32, 32));
  toolbar->toggleViewAction()->setVisible(false);
  cmdAddCat =
      addButton(toolbar, "cmdAddCat", QStringLiteral("Add Category"), QStringLiteral(":/icons/add-category.png"));
  cmdAddFeed = addButton(toolbar, "cmdAddFeed", QStringLiteral("Add Feed"), QStringLiteral(":/icons/add-feed.png"));
  toolbar->addSeparator();
  cmdEmail = addButton(toolbar, "cmdEmail", QStringLiteral("Email Article"), QStringLiteral(":/icons/email.png"));
  cmdSchedule = addButton(toolbar, "cmdSchedule", QStringLiteral("Schedule"), QStringLiteral(":/icons/schedule.png"));
  cmdSettings = addButton(toolbar, "cmdSettings", QStringLiteral("Settings"), QStringLiteral(":/icons/settings.png"));
  toolbar->addSeparator();
  cmdToggle =
      addButton(toolbar, "cmdToggle", QStringLiteral("Toggle Panel"), QStringLiteral(":/icons/toggle-panel.png"));
  cmdWindows = addButton(toolbar, "cmdWindows", QStringLiteral("Windows"), QStringLiteral(":/icons/windows.png"));
  // The website button stays at the right edge whatever the window's width.
  auto* spacer = new QWidget(toolbar);
  // Expanding horizontally, the empty spacer takes all the width the buttons leave, which pushes
  // the next button to the far end.
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(spacer);
  // Empty caption and icon-only style, with a 48-pixel minimum that replaces the helper's 76, make
  // this the one narrow button.
  cmdWebsite = addButton(toolbar, "cmdWebsite", QString(), QStringLiteral(":/icons/website.png"));
  cmdWebsite->setMinimumWidth(48);
  cmdWebsite->setToolButtonStyle(Qt::ToolButtonIconOnly);

  // Command1 sits in no menu or toolbar; adding it to the window is what lets its Ctrl+Shift+F12
  // shortcut fire while the window is active.
  Command1 = new QAction(window);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
  window->addAction(Command1);
}

}  // namespace tidewell
