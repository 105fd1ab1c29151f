#pragma once

#include "app/ui/LayoutMemory.h"
#include "app/ui/ReadingMenus.h"
#include "app/ui/frmSearch.h"
#include "feeds/ItemStore.h"
#include "scheduler/mScheduler.h"
#include "settings/mSettings.h"

#include <QObject>
#include <QPointer>

class QShortcut;

#include <memory>

namespace tidewell {

struct AppContext;
class frmMain;
class frmViewFeed;
class AccountUpdates;
class MarkReadUndo;
class TreeCounts;
class UpdateProgress;
class TreeFailures;
class TreeIcons;
struct FeedCheckResult;

// The main window's everyday reading: the tree's counts, mark read for a
// feed, a category or everything, Update All Feeds (F5) and Update Category
// through the scheduled check's parallel run, next unread across feeds, the
// search and Starred windows, and the remembered layout.
class ReadingController : public QObject {
  Q_OBJECT

 public:
  ReadingController(AppContext& context, frmMain& window);
  ~ReadingController() override;

  ReadingMenus& menus() { return menus_; }
  TreeCounts& counts() { return *counts_; }
  TreeIcons& icons() { return *icons_; }
  TreeFailures& failures() { return *failures_; }
  UpdateProgress* progress() const { return progress_; }
  MarkReadUndo* marks() const { return marks_; }
  frmSearch* searchWindow() const { return search_; }
  bool updating() const { return updating_; }

  // A viewer was created: its changes reach the counts, its layout is the remembered one.
  void viewerOpened(frmViewFeed& viewer);

  void markRead(const QStringList& feedIds);
  // Every feed's items, after a Yes to the question.
  void markEveryFeedRead();
  void markSelectedNodeRead();  // a feed's, a category's or (root) every feed's items
  // The local feeds are checked after the accounts are synced (one progress for both).
  void updateFeeds(const QStringList& feedIds, const QStringList& accountIds = {});
  void updateAll();
  AccountUpdates* accounts() const { return accounts_; }
  // The scheduled check's run: the accounts are synced beside it, in the background.
  void syncAccountsInBackground();
  // Checks feeds just added (the feed dialog, an OPML import) in the
  // background, so they show their counts at once.
  void checkNewFeeds(const QStringList& feedIds);
  void updateSelectedCategory();
  void stopUpdate();
  void nextUnreadAfter(const QString& feedId);
  frmSearch* openSearch();
  void openItem(const QString& feedId, const ItemRef& item);

  // The window's size and the open tabs, at start and at the end.
  void restoreLayout();
  void saveLayout();

 private:
  void showStatus(const QString& text);
  bool openFeed(const QString& feedId);  // false when the tree has no such feed
  // The local feeds' part of a run, after its accounts.
  void startFeeds();
  void updateFinished(bool feedsChecked = true);
  // The scheduled run's end, once both its feeds and its accounts are done:
  // how many were updated and how many failed, accounts counted as feeds.
  void backgroundPartDone();
  // A check outside the runs (a viewer's, a new feed's): its feed's mark and
  // FeedErrors.json follow it.
  void recordCheck(const QString& feedId, const FeedCheckResult& result);

  AppContext& context_;
  frmMain& window_;
  ReadingMenus menus_;
  TreeCounts* counts_;
  TreeIcons* icons_;
  TreeFailures* failures_;
  UpdateProgress* progress_;
  MarkReadUndo* marks_;
  AccountUpdates* accounts_;
  // The run's local feeds while its accounts sync, and how many accounts it had.
  QList<ScheduleEntry> pendingFeeds_;
  int accountCount_ = 0;
  // The parts of a scheduled run still going.
  bool backgroundFeeds_ = false;
  bool backgroundAccounts_ = false;
  // The scheduled run synced accounts (their counts are part of its summary).
  bool backgroundSynced_ = false;
  QShortcut* stopKey_;
  LayoutMemory layout_;
  QPointer<frmSearch> search_;
  bool updating_ = false;
};

}  // namespace tidewell
