/*
 * Adds the reading commands to the ends of the main window's category, feeds and item menus, each
 * block after a separator. Every action goes through one helper that creates it, gives it an
 * object name and, when keys are given, a shortcut. Single-letter keys (N, S, U, L) get the
 * widget-only shortcut context. The existing Delete entry gets the same treatment. Stop Updating
 * is created disabled.
 */
#include "app/ui/ReadingMenus.h"

#include "app/ui/MainMenus.h"

#include <QAction>
#include <QMenu>

namespace tidewell {

namespace {

// With empty keys the action gets no shortcut at all, so listOnly has no effect there.
QAction* add(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys = {},
             bool listOnly = false) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  if (!keys.isEmpty()) {
    action->setShortcut(keys);
    // Shown in the menu; the list reads the key itself.
    if (listOnly) action->setShortcutContext(Qt::WidgetShortcut);
  }
  return action;
}

}  // namespace

ReadingMenus::ReadingMenus(MainMenus& m) {
  m.mnuCat->addSeparator();
  mnuCatMarkRead = add(m.mnuCat, "mnuCatMarkRead", QStringLiteral("Mark Category as Read"));
  mnuCatUpdate = add(m.mnuCat, "mnuCatUpdate", QStringLiteral("Check Category for New Items"));

  m.mnuFeeds->addSeparator();
  mnuFeedsMarkRead = add(m.mnuFeeds, "mnuFeedsMarkRead", QStringLiteral("Mark Feed as Read"));
  mnuFeedsMarkAllRead = add(m.mnuFeeds, "mnuFeedsMarkAllRead", QStringLiteral("Mark Every Feed as Read"));
  mnuFeedsUpdateAll =
      add(m.mnuFeeds, "mnuFeedsUpdateAll", QStringLiteral("Update All Feeds"), QKeySequence(QKeySequence::Refresh));
  mnuFeedsStopUpdate = add(m.mnuFeeds, "mnuFeedsStopUpdate", QStringLiteral("Stop Updating"));
  // Disabled from the start; something else has to enable it before Stop Updating can be chosen.
  mnuFeedsStopUpdate->setEnabled(false);
  m.mnuFeeds->addSeparator();
  mnuFeedsNextUnread =
      add(m.mnuFeeds, "mnuFeedsNextUnread", QStringLiteral("Next Unread Item"), QKeySequence(Qt::Key_N), true);
  mnuFeedsSearch =
      add(m.mnuFeeds, "mnuFeedsSearch", QStringLiteral("Search All Items..."), QKeySequence(QKeySequence::Find));
  mnuFeedsNextPane =
      add(m.mnuFeeds, "mnuFeedsNextPane", QStringLiteral("Switch Between Tree and Items"), QKeySequence(Qt::Key_F6));

  m.mnuFeedItem->addSeparator();
  mnuFeedItemStar =
      add(m.mnuFeedItem, "mnuFeedItemStar", QStringLiteral("Star / Unstar"), QKeySequence(Qt::Key_S), true);
  mnuFeedItemUnread =
      add(m.mnuFeedItem, "mnuFeedItemUnread", QStringLiteral("Mark as Unread"), QKeySequence(Qt::Key_U), true);
  mnuFeedItemLabels =
      add(m.mnuFeedItem, "mnuFeedItemLabels", QStringLiteral("Labels..."), QKeySequence(Qt::Key_L), true);
  mnuFeedItemMarkAllRead = add(m.mnuFeedItem, "mnuFeedItemMarkAllRead", QStringLiteral("Mark All as Read"));
  m.mnuFeedItem->addSeparator();
  mnuFeedItemSortTitle = add(m.mnuFeedItem, "mnuFeedItemSortTitle", QStringLiteral("Sort by Title"));
  mnuFeedItemSortDate = add(m.mnuFeedItem, "mnuFeedItemSortDate", QStringLiteral("Sort by Date"));
  // The item menu's delete answers the Delete key in the list.
  m.mnuFeedItemDel->setShortcut(QKeySequence(QKeySequence::Delete));
  m.mnuFeedItemDel->setShortcutContext(Qt::WidgetShortcut);
}

}  // namespace tidewell
