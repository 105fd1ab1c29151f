/*
 * Ties the main window's reading and updating together. It builds the tree helpers (counts, icons,
 * failure marks), the status bar's update progress, the mark-read undo and the account updates,
 * and connects menu actions, tree requests, the scheduler and these helpers to one another. A user
 * update run goes from updateFeeds to the accounts' syncs, then to startFeeds on the scheduler,
 * then to updateFinished, sharing updating_, pendingFeeds_ and accountCount_ along the way. While
 * updating_ is false, the same scheduler and account signals are taken as a background run, summed
 * up by backgroundPartDone once both of its parts end. It also opens feeds and items, finds the
 * next unread feed, owns the search window, and saves and restores the window and tab layout.
 */
#include "app/ui/ReadingController.h"

#include "app/AppContext.h"
#include "app/ui/AccountUpdates.h"
#include "app/ui/MainMenus.h"
#include "app/ui/MarkReadUndo.h"
#include "app/ui/OpmlTransfer.h"
#include "app/ui/UpdateProgress.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmSearch.h"
#include "feeddb/FeedType.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeddb/ui/TreeFailures.h"
#include "feeddb/ui/TreeIcons.h"
#include "feeds/CheckReport.h"
#include "feeds/FeedErrors.h"
#include "feeds/ItemIndex.h"
#include "feeds/ItemStore.h"
#include "feeds/ui/ViewerReading.h"
#include "feeds/ui/frmViewFeed.h"
#include "scheduler/mScheduler.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <utility>

namespace tidewell {

ReadingController::ReadingController(AppContext& context, frmMain& window)
    : QObject(&window), context_(context), window_(window), menus_(window.menus()), layout_(context.paths) {
  CategoryTreeWidget* tree = window_.tvCategories();
  counts_ = new TreeCounts(context_, *tree);
  icons_ = new TreeIcons(context_, *tree);
  failures_ = new TreeFailures(context_, *tree);
  // Beside the status text: how far Update All has come, and its Stop.
  progress_ = new UpdateProgress(context_.languages, window_.statusBar());
  // MarkReadUndo, built next, also inserts at index 1, so its Undo button ends up just before this
  // progress widget.
  window_.statusBar()->insertWidget(1, progress_);
  progress_->hide();
  marks_ = new MarkReadUndo(context_, window_);
  accounts_ = new AccountUpdates(context_, window_);
  connect(accounts_, &AccountUpdates::accountStarted, this, [this](int index, int count, const QString& name) {
    // Account progress is shown only during a user run; the index is zero-based, so index 0 of 3
    // reads as 1 of 3.
    if (updating_) {
      showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_SYNCING")).arg(name).arg(index + 1).arg(count));
    }
  });
  connect(accounts_, &AccountUpdates::accountDone, this, [this](int index, int) {
    // The bar counts accounts and feeds together: with 2 accounts and 5 pending feeds, the first
    // account done steps to 1 of 7.
    if (updating_) progress_->step(index + 1, accountCount_ + static_cast<int>(pendingFeeds_.size()));
  });
  connect(accounts_, &AccountUpdates::finished, this, [this] {
    // Not a user run: this ends the background sync's account part, and exchange clears the flag
    // so that part is counted once.
    if (!updating_) {
      if (std::exchange(backgroundAccounts_, false)) backgroundPartDone();
      return;
    }
    // A stopped sync drops the feeds, so startFeeds finds none and ends the run with
    // updateFinished(false).
    if (accounts_->stopped()) pendingFeeds_.clear();
    startFeeds();
  });
  connect(marks_, &MarkReadUndo::storesChanged, this, [this](const QStringList& feedIds, bool undone) {
    counts_->refresh();
    // markRead already showed open viewers all read, so only an undo needs their lists reloaded
    // from the stores.
    if (!undone) return;
    for (frmViewFeed* viewer : window_.viewers()) {
      if (feedIds.contains(viewer->FeedID())) viewer->reading().reloadStored();
    }
  });
  connect(progress_, &UpdateProgress::stopRequested, this, &ReadingController::stopUpdate);
  // Escape stops a run from anywhere in the window; only while one runs, so
  // that it never takes the key from the window's other uses of it.
  stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), &window_);
  stopKey_->setContext(Qt::WindowShortcut);
  // Starts disabled; updateFeeds enables it and the run's end disables it again.
  stopKey_->setEnabled(false);
  connect(stopKey_, &QShortcut::activated, this, &ReadingController::stopUpdate);
  const ItemIndex::OpenState state = context_.itemIndex.open();
  // Any state but Opened means the index is new, so counts are filled in steps rather than in one
  // pass.
  if (state == ItemIndex::OpenState::Replaced) {
    showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_REBUILT")));
  }
  // A new index reads every store once: in steps, with the window up.
  if (state == ItemIndex::OpenState::Opened) {
    counts_->refresh();
  } else {
    counts_->refreshInSteps();
  }

  connect(&window_.opml(), &OpmlTransfer::feedsAdded, this, &ReadingController::checkNewFeeds);
  // Smart feeds, labels and the starred items are read in a tab of their own, as a feed is.
  connect(tree, &CategoryTreeWidget::queryNodeOpened, this,
          [this](const QString& name, const QString& query) { window_.OpenQueryWindow(name, query); });
  // A query's tab in the background follows what changed elsewhere; the one
  // being read keeps its rows (an item read there stays listed) until the
  // user comes back to it.
  connect(window_.mdiArea(), &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
    auto* viewer = sub ? qobject_cast<frmViewFeed*>(sub->widget()) : nullptr;
    // sub is null when no subwindow is active, and a subwindow that isn't a viewer gives a null
    // viewer; a query tab still loading is left to finish.
    if (viewer && viewer->showsQuery() && !viewer->isLoading()) viewer->reading().reloadStored();
  });
  connect(tree, &CategoryTreeWidget::deleteRequested, this, [this, tree](QTreeWidgetItem* item) {
    // The node becomes current first, so the menu's delete handler sees the node the request was
    // made on.
    tree->setCurrentItem(item);
    if (CategoryTreeWidget::isFeed(item)) {
      window_.mnuFeedsDel_Click();
    } else {
      window_.mnuCatDel_Click();
    }
  });
  connect(counts_, &TreeCounts::countsShown, this, [this] {
    for (frmViewFeed* viewer : window_.viewers()) {
      // Every query tab but the active one follows the new counts.
      if (viewer->showsQuery() && viewer != window_.activeViewer()) viewer->reading().reloadStored();
    }
    if (!search_) return;
    // A starred-only search with no text is run again, so newly starred or unstarred items enter
    // or leave its list.
    if (search_->chkStarred()->isChecked() && search_->txtSearch()->text().isEmpty()) {
      search_->runSearch();
    } else {
      search_->refreshMarks();  // what was read meanwhile is no longer bold
    }
  });

  connect(menus_.mnuFeedsMarkRead, &QAction::triggered, this, &ReadingController::markSelectedNodeRead);
  connect(menus_.mnuCatMarkRead, &QAction::triggered, this, &ReadingController::markSelectedNodeRead);
  connect(menus_.mnuFeedsMarkAllRead, &QAction::triggered, this, &ReadingController::markEveryFeedRead);
  connect(menus_.mnuFeedsUpdateAll, &QAction::triggered, this, &ReadingController::updateAll);
  connect(menus_.mnuCatUpdate, &QAction::triggered, this, &ReadingController::updateSelectedCategory);
  connect(menus_.mnuFeedsStopUpdate, &QAction::triggered, this, &ReadingController::stopUpdate);
  connect(menus_.mnuFeedsSearch, &QAction::triggered, this, [this] { openSearch(); });
  // Tab goes round inside an open feed's tab: this key is the way between
  // the tree and the feed that works from anywhere in the window.
  connect(menus_.mnuFeedsNextPane, &QAction::triggered, this, [this] {
    CategoryTreeWidget* tree = window_.tvCategories();
    frmViewFeed* viewer = window_.activeViewer();
    // Focus goes to the active viewer's list when it is in the tree or anywhere outside that
    // viewer; otherwise, or when no viewer is open, it goes to the tree.
    if (viewer != nullptr && (tree->hasFocus() || !viewer->isAncestorOf(QApplication::focusWidget()))) {
      viewer->lstItems()->setFocus(Qt::ShortcutFocusReason);
    } else {
      tree->setFocus(Qt::ShortcutFocusReason);
    }
  });
  connect(menus_.mnuFeedsNextUnread, &QAction::triggered, this, [this] {
    if (frmViewFeed* viewer = window_.activeViewer()) {
      viewer->reading().selectNextUnread(true);
    } else {
      // With no tab open, the walk starts from the first feed, since an empty id is found nowhere
      // in the list.
      nextUnreadAfter(QString());
    }
  });
  connect(menus_.mnuFeedItemStar, &QAction::triggered, this, [this] {
    if (frmViewFeed* viewer = window_.activeViewer()) {
      viewer->reading().toggleStar(viewer->lstItems()->currentItem());
    }
  });
  connect(menus_.mnuFeedItemUnread, &QAction::triggered, this, [this] {
    if (frmViewFeed* viewer = window_.activeViewer()) viewer->reading().markSelectedUnread();
  });
  connect(menus_.mnuFeedItemMarkAllRead, &QAction::triggered, this, [this] {
    if (frmViewFeed* viewer = window_.activeViewer()) viewer->reading().markAllRead();
  });
  connect(menus_.mnuFeedItemSortTitle, &QAction::triggered, this, [this] {
    if (frmViewFeed* viewer = window_.activeViewer()) viewer->sortByHeader(frmViewFeed::ColTitle);
  });
  connect(menus_.mnuFeedItemSortDate, &QAction::triggered, this, [this] {
    if (frmViewFeed* viewer = window_.activeViewer()) viewer->sortByHeader(frmViewFeed::ColPublished);
  });

  connect(&window_.scheduler(), &mScheduler::feedStarted, this, [this](int index, int count, const QString&) {
    if (updating_) {
      showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_UPDATING")).arg(index + 1).arg(count));
    }
  });
  connect(&window_.scheduler(), &mScheduler::feedChecked, icons_, &TreeIcons::feedChecked);
  // A feed's mark follows its check at once, scheduled or not.
  connect(&window_.scheduler(), &mScheduler::feedDone, this, [this](int index, int count, const QString& feedId, bool) {
    // Feed steps come after the account steps: with 2 accounts and 5 feeds, feed index 0 steps to
    // 3 of 7.
    if (updating_) progress_->step(accountCount_ + index + 1, accountCount_ + count);
    const FeedErrorChanges& changes = window_.scheduler().errorChanges();
    // Only this feed's entry among the scheduler's error changes is applied to the tree.
    if (const auto change = changes.find(feedId); change != changes.end()) failures_->apply({{feedId, *change}});
  });
  // An open window shows what a check stored at once, scheduled or not.
  connect(&window_.scheduler(), &mScheduler::itemsStored, this, [this](const QString& feedId) {
    for (frmViewFeed* viewer : window_.viewers()) {
      // A query tab may list items of any feed, so it reloads whichever store changed.
      if (viewer->FeedID() == feedId || viewer->showsQuery()) viewer->reading().reloadStored();
    }
  });
  connect(&window_.scheduler(), &mScheduler::finished, this, [this] {
    if (updating_) {
      updateFinished();
    } else {
      counts_->refresh();  // a scheduled check stored new items
      if (std::exchange(backgroundFeeds_, false)) backgroundPartDone();
    }
  });
}

ReadingController::~ReadingController() {
  // The search window has no parent (see openSearch): it goes with this window.
  delete search_.data();
}

void ReadingController::showStatus(const QString& text) {
  if (QLabel* panel = window_.statusPanel(1)) panel->setText(text);
}

void ReadingController::viewerOpened(frmViewFeed& viewer) {
  // Checks started from a tab update the error record and, when the feed parsed, its tree icon,
  // just as background checks do.
  connect(&viewer, &frmViewFeed::checked, this, [this](const QString& feedId, const FeedCheckResult& result) {
    recordCheck(feedId, result);
    if (result.parsed()) icons_->feedChecked(feedId, result.icon);
  });
  connect(&viewer, &frmViewFeed::itemsChanged, this, [this](const QString& feedId) { counts_->refreshFeed(feedId); });
  // Restoring happens before the save connections exist, so the restored sizes aren't written
  // straight back.
  layout_.restoreViewer(viewer);
  // What the user changes is kept at once: a crash keeps it too.
  QPointer<frmViewFeed> target(&viewer);
  auto keep = [this, target] {
    if (target) layout_.saveViewer(*target);
  };
  connect(viewer.picSplitter(), &QSplitter::splitterMoved, this, keep);
  connect(viewer.lstItems()->header(), &QHeaderView::sectionResized, this, keep);
  connect(viewer.lstItems()->header(), &QHeaderView::sectionClicked, this, keep);
}

void ReadingController::markRead(const QStringList& feedIds) {
  for (frmViewFeed* viewer : window_.viewers()) {
    // Open tabs of these feeds show everything read at once, before the stores are written.
    if (feedIds.contains(viewer->FeedID())) viewer->reading().showAllRead();
  }
  marks_->mark(feedIds);
}

void ReadingController::markEveryFeedRead() {
  const clsLanguages& l = context_.languages;
  if (!context_.messages.askYesNo(l.getMessages(QStringLiteral("MSG_IDX_MARKALLASK")),
                                  l.getMessages(QStringLiteral("MSG_IDX_MARKALLTITLE")))) {
    return;
  }
  markRead(counts_->feedIds());
}

void ReadingController::markSelectedNodeRead() {
  CategoryTreeWidget* tree = window_.tvCategories();
  QTreeWidgetItem* node = tree->selectedNode();
  if (!node) return;
  if (CategoryTreeWidget::isFeed(node)) {
    // A category marks only its direct children; the root asks first, through markEveryFeedRead.
    markRead({CategoryTreeWidget::keyOf(node)});
  } else if (CategoryTreeWidget::isCategory(node)) {
    QStringList ids;
    for (int i = 0; i < node->childCount(); ++i) ids << CategoryTreeWidget::keyOf(node->child(i));
    markRead(ids);
  } else if (CategoryTreeWidget::isRoot(node)) {
    markEveryFeedRead();
  }
}

void ReadingController::updateFeeds(const QStringList& feedIds, const QStringList& accountIds) {
  // One run at a time: a user run, a scheduled check in progress or a running account sync each
  // refuse with the busy message.
  if (updating_ || context_.scheduler.inProgress || accounts_->isRunning()) {
    showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_UPDATEBUSY")));
    return;
  }
  CategoryTreeWidget* tree = window_.tvCategories();
  QList<ScheduleEntry> entries;
  for (const QString& id : feedIds) {
    const QTreeWidgetItem* node = tree->findKey(id);
    // An account's feeds come with its sync, never from their addresses.
    if (!node || CategoryTreeWidget::inAccount(node)) continue;
    ScheduleEntry entry;
    entry.feedId = id;
    entry.url = CategoryTreeWidget::tagOf(node);
    entry.feedType = feedTypeCode(CategoryTreeWidget::feedTypeOf(node));
    entry.caption = node->text(0);
    entries << entry;
  }
  // Nothing to check and no account: no run starts and nothing is shown.
  if (entries.isEmpty() && accountIds.isEmpty()) return;
  updating_ = true;
  pendingFeeds_ = entries;
  accountCount_ = static_cast<int>(accountIds.size());
  // The progress total is accounts plus feeds, e.g. 2 + 5 = 7 steps.
  progress_->start(accountCount_ + static_cast<int>(entries.size()));
  stopKey_->setEnabled(true);
  menus_.mnuFeedsStopUpdate->setEnabled(true);
  window_.menus().mnuToolsExecuteSchedule->setEnabled(false);
  // The accounts first, each sync asynchronous; the feeds follow (startFeeds).
  if (accounts_->start(accountIds)) return;
  // No account sync started: the progress counts feeds only, and the feeds start at once.
  accountCount_ = 0;
  startFeeds();
}

void ReadingController::startFeeds() {
  // Exchange empties pendingFeeds_, so the feeds are handed over only once.
  const QList<ScheduleEntry> entries = std::exchange(pendingFeeds_, {});
  // No feeds left (none asked for, or dropped by a stopped sync): the run ends on the accounts'
  // outcome.
  if (entries.isEmpty()) return updateFinished(false);
  showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_UPDATING")).arg(0).arg(entries.size()));
  // The scheduled check's run: downloads in parallel, stores and logs each
  // feed in turn, never waits inside the window.
  if (!window_.scheduler().start(entries)) {
    updating_ = false;
    progress_->finish();
    stopKey_->setEnabled(false);
    menus_.mnuFeedsStopUpdate->setEnabled(false);
    window_.menus().mnuToolsExecuteSchedule->setEnabled(true);
    showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_UPDATEBUSY")));
  }
}

void ReadingController::syncAccountsInBackground() {
  if (updating_) return;
  // The schedule's feeds start next; their end and the accounts' make the summary.
  backgroundFeeds_ = true;
  // Only a sync that actually started counts; if one was already running or start failed, the
  // accounts part is done already and adds nothing to the summary.
  backgroundSynced_ = !accounts_->isRunning() && accounts_->start(accounts_->allAccounts());
  backgroundAccounts_ = backgroundSynced_;
}

void ReadingController::backgroundPartDone() {
  // Called as each part ends; only the call made after both have ended reports.
  if (backgroundFeeds_ || backgroundAccounts_) return;
  // An account whose sync failed counts as a feed whose check failed; its
  // node says why.
  const mScheduler::Tally& tally = window_.scheduler().tally();
  // Example: a tally of 8 done and 1 failed, plus 2 accounts synced and 1 failed, reads as 10 done
  // and 2 failed.
  const int done = tally.done + (backgroundSynced_ ? accounts_->synced() : 0);
  const int failed = tally.failed + (backgroundSynced_ ? accounts_->failed() : 0);
  backgroundSynced_ = false;
  const clsLanguages& l = context_.languages;
  showStatus(failed > 0 ? l.getMessages(QStringLiteral("MSG_IDX_UPDFAILED")).arg(done).arg(failed)
                        : l.getMessages(QStringLiteral("MSG_IDX_UPDATED")));
}

void ReadingController::checkNewFeeds(const QStringList& feedIds) {
  // Settings are reloaded so that these checks use the current retention values.
  context_.settings.LoadRetentionSettings();
  for (const QString& id : feedIds) {
    const QTreeWidgetItem* node = window_.tvCategories()->findKey(id);
    if (!CategoryTreeWidget::isFeed(node)) continue;
    FeedCheckRequest request;
    request.url = CategoryTreeWidget::tagOf(node);
    request.type = CategoryTreeWidget::feedTypeOf(node);
    request.storePath = context_.paths.itemStore(id);
    request.retention = RetentionPolicy{context_.settings.retentionKeep, context_.settings.retentionDays,
                                        context_.settings.retentionIncludeUnread};
    request.keepAddedItems = false;
    // Its address answered the subscription a moment ago.
    request.testConnectivity = false;
    // The callback records the outcome, updates the icon when the feed parsed, reloads the feed's
    // open tab when items were stored, and refreshes the feed's count.
    context_.checks.submit(request, CheckQueue::Priority::Background, this, [this, id](const FeedCheckResult& result) {
      recordCheck(id, result);
      if (result.parsed()) icons_->feedChecked(id, result.icon);
      if (result.stored()) {
        for (frmViewFeed* viewer : window_.viewers()) {
          if (viewer->FeedID() == id) viewer->reading().reloadStored();
        }
      }
      counts_->refreshFeed(id);
    });
  }
}

void ReadingController::updateAll() { updateFeeds(counts_->feedIds(), accounts_->allAccounts()); }

void ReadingController::updateSelectedCategory() {
  QTreeWidgetItem* node = window_.tvCategories()->selectedNode();
  // Anywhere in an account's part of the tree: the account's sync.
  if (const QString account = accounts_->accountOf(node); !account.isEmpty()) return updateFeeds({}, {account});
  // A feed stands for its category; any other node that isn't a category ends here.
  if (CategoryTreeWidget::isFeed(node)) node = node->parent();
  if (!CategoryTreeWidget::isCategory(node)) return;
  QStringList ids;
  for (int i = 0; i < node->childCount(); ++i) ids << CategoryTreeWidget::keyOf(node->child(i));
  updateFeeds(ids);
}

void ReadingController::stopUpdate() {
  // The run stops before its next feed; the one being stored finishes.
  if (!updating_) return;
  // During the account sync, clearing pendingFeeds_ keeps the feeds from following; once the feeds
  // run, the scheduler is stopped instead.
  if (accounts_->syncing()) {
    pendingFeeds_.clear();
    accounts_->stop();
  } else {
    window_.scheduler().stop();
  }
  // Stop is disabled once pressed; the run still ends through the usual finished path.
  progress_->stopButton()->setEnabled(false);
}

void ReadingController::recordCheck(const QString& feedId, const FeedCheckResult& result) {
  const std::optional<QString> failure = CheckReport::of(result).failure;
  // No failure value means the result says nothing about errors. An empty one means the feed works
  // again, so its old error, if any, is forgotten; otherwise the error is kept with the current
  // UTC time.
  if (!failure) return;
  FeedErrorChanges changes;
  if (failure->isEmpty()) {
    if (!failures_->errors().contains(feedId)) return;  // nothing to forget
    changes.insert(feedId, std::nullopt);
  } else {
    changes.insert(feedId, FeedError{*failure, QDateTime::currentDateTimeUtc()});
  }
  failures_->apply(changes);
  const FeedErrors file(context_.paths.file(FeedErrors::kFileName));
  // The errors file is written as a job queued on its own path, and the write's result is
  // discarded.
  context_.checks.runOnStore(file.path(), this, [file, changes] { (void)file.update(changes); });
}

void ReadingController::updateFinished(bool feedsChecked) {
  updating_ = false;
  progress_->finish();
  stopKey_->setEnabled(false);
  menus_.mnuFeedsStopUpdate->setEnabled(false);
  window_.menus().mnuToolsExecuteSchedule->setEnabled(true);
  // What the run came to: every feed, some failed, or stopped part way; an
  // account's fault says itself.
  const mScheduler::Tally& tally = window_.scheduler().tally();
  const clsLanguages& l = context_.languages;
  // The status follows a fixed order: an account's failure, then a run with no feeds checked
  // (stopped sync or done), then a stopped run, then failed feeds, then success.
  if (accountCount_ > 0 && !accounts_->failure().isEmpty()) {
    showStatus(accounts_->failure());
  } else if (!feedsChecked) {
    showStatus(l.getMessages(accounts_->stopped() ? QStringLiteral("MSG_IDX_SYNCSTOPPED")
                                                  : QStringLiteral("MSG_IDX_UPDATED")));
  } else if (tally.stopped) {
    // The arguments are feeds done, feeds in the run and feeds failed.
    showStatus(l.getMessages(QStringLiteral("MSG_IDX_UPDSTOPPED")).arg(tally.done).arg(tally.total).arg(tally.failed));
  } else if (tally.failed > 0) {
    showStatus(l.getMessages(QStringLiteral("MSG_IDX_UPDFAILED")).arg(tally.done).arg(tally.failed));
  } else {
    showStatus(l.getMessages(QStringLiteral("MSG_IDX_UPDATED")));
  }
  counts_->refresh();
  // Every open tab reloads, whichever feeds were checked.
  for (frmViewFeed* viewer : window_.viewers()) viewer->reading().reloadStored();
}

bool ReadingController::openFeed(const QString& feedId) {
  const QTreeWidgetItem* node = window_.tvCategories()->findKey(feedId);
  if (!node || !CategoryTreeWidget::isFeed(node)) return false;
  const QString url = CategoryTreeWidget::tagOf(node);
  // When IsFeedOpen reports the address open, no new tab is made.
  if (!window_.IsFeedOpen(url, true)) {
    window_.OpenFeedWindow(node->text(0), feedId, url, CategoryTreeWidget::feedTypeOf(node), false);
    return true;
  }
  return true;
}

void ReadingController::nextUnreadAfter(const QString& feedId) {
  const QStringList ids = counts_->feedIds();
  const QHash<QString, FeedCounts> counts = context_.itemIndex.allCounts();
  // indexOf gives -1 for an empty or unknown id, so the walk starts at the first feed.
  const qsizetype start = ids.indexOf(feedId);
  for (qsizetype step = 1; step <= ids.size(); ++step) {
    // The walk wraps around: with feeds a, b, c and feedId b, it visits c, then a, then b, which
    // is skipped.
    const QString& id = ids[(start + step + ids.size()) % ids.size()];
    if (id == feedId || counts.value(id).unread == 0) continue;
    // Whether the tab already existed decides between selecting now and selecting once the new tab
    // has loaded.
    const bool wasOpen = [&] {
      for (frmViewFeed* viewer : window_.viewers()) {
        if (viewer->FeedID() == id) return true;
      }
      return false;
    }();
    if (!openFeed(id)) continue;
    frmViewFeed* viewer = window_.activeViewer();
    // If opening didn't make this feed's tab the active one, nothing more happens.
    if (!viewer || viewer->FeedID() != id) return;
    if (wasOpen) {
      viewer->reading().selectFirstUnread();
    } else {
      viewer->reading().selectFirstUnreadAfterLoad();
    }
    viewer->lstItems()->setFocus();
    return;
  }
  // No other feed has unread items.
  showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_NOUNREAD")));
}

frmSearch* ReadingController::openSearch() {
  // The search window is made once and reused; every call refreshes the counts and brings the
  // window up.
  const bool created = !search_;
  if (created) {
    CategoryTreeWidget* tree = window_.tvCategories();
    search_ = new frmSearch(
        context_,
        [tree](const QString& id) {
          const QTreeWidgetItem* node = tree->findKey(id);
          // A feed that is no longer in the tree is named by its id.
          return node ? node->text(0) : id;
        },
        nullptr);
    // A window of its own, not one kept above the main window: once a result
    // is opened, the feed's tab comes in front of it.
    search_->setFeeds([tree] { return tree->queryFeeds(); });
    connect(search_, &frmSearch::openItem, this, &ReadingController::openItem);
    // Placed over the main window before its first show.
    search_->placeOver(window_);
  }
  counts_->refresh();  // the search sees what the stores hold now
  search_->show();
  // Once more now that its frame is known.
  if (created) search_->placeOver(window_);
  search_->raise();
  search_->activateWindow();
  search_->txtSearch()->setFocus();
  return search_;
}

void ReadingController::openItem(const QString& feedId, const ItemRef& item) {
  bool wasOpen = false;
  // Checked before openFeed, which may create the tab.
  for (frmViewFeed* viewer : window_.viewers()) wasOpen = wasOpen || viewer->FeedID() == feedId;
  if (!openFeed(feedId)) return;
  frmViewFeed* viewer = window_.activeViewer();
  if (!viewer || viewer->FeedID() != feedId) return;
  if (wasOpen) {
    viewer->reading().selectItem(item);
  } else {
    viewer->reading().selectItemAfterLoad(item);
  }
  // The main window comes up over the search window, which has no parent.
  window_.raise();
  window_.activateWindow();
}

void ReadingController::restoreLayout() {
  layout_.restoreWindow(window_);
  // Saved tabs reopen in the saved order; ids no longer in the tree are skipped by openFeed.
  for (const QString& id : layout_.tabs()) openFeed(id);
}

void ReadingController::saveLayout() {
  layout_.saveWindow(window_);
  QStringList ids;
  // Creation order, so restoreLayout reopens the tabs in the order they were first opened.
  for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* viewer = qobject_cast<frmViewFeed*>(sub->widget())) ids << viewer->FeedID();
  }
  layout_.saveTabs(ids);
  // Only the active viewer's layout is saved here; the others were saved as they changed.
  if (frmViewFeed* viewer = window_.activeViewer()) layout_.saveViewer(*viewer);
}

}  // namespace tidewell
