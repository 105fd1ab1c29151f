/*
 * Runs the mark-as-read and its undo as one job per feed store on the check queue. The worker part
 * of each job reads and rewrites the store, and the completion part counts down a shared counter
 * so that only the last store to finish reports. mark() records in marked_, per feed, the item
 * references it turned from unread to read, shows their count and the Undo button, and starts the
 * single-shot timer that hides the button. undo() takes exactly that record and turns those items
 * unread again. Both start by stopping the timer and hiding the button, so a new call ends the
 * previous offer.
 */
#include "app/ui/MarkReadUndo.h"

#include "app/AppContext.h"
#include "app/ui/frmMain.h"
#include "core/DeferredMessages.h"
#include "feeds/ItemStore.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include <memory>
#include <mutex>

namespace tidewell {

MarkReadUndo::MarkReadUndo(AppContext& context, frmMain& window)
    : QObject(&window), context_(context), window_(window), undo_(new QToolButton(window.statusBar())) {
  undo_->setObjectName(QStringLiteral("cmdUndoMarkRead"));
  undo_->setAutoRaise(true);
  window_.statusBar()->insertWidget(1, undo_);
  undo_->hide();
  offer_.setSingleShot(true);
  offer_.setInterval(kOfferMs);
  // When the timer runs out only the button hides; marked_ keeps its record until the next mark or
  // undo.
  connect(&offer_, &QTimer::timeout, undo_, &QWidget::hide);
  connect(undo_, &QToolButton::clicked, this, &MarkReadUndo::undo);
  retranslate();
}

void MarkReadUndo::retranslate() { undo_->setText(context_.languages.getMessages(QStringLiteral("MSG_IDX_UNDO"))); }

void MarkReadUndo::showStatus(const QString& text) {
  if (QLabel* panel = window_.statusPanel(1)) panel->setText(text);
}

void MarkReadUndo::mark(const QStringList& feedIds) {
  offer_.stop();
  undo_->hide();
  marked_.clear();
  // Filled on the workers, each store its own entry; read once all are done.
  struct Shared {
    std::mutex lock;
    QHash<QString, std::vector<ItemRef>> unread;
    int left = 0;
  };
  auto shared = std::make_shared<Shared>();
  // With no feed ids the loop never starts, so nothing is emitted and marked_ stays empty.
  shared->left = static_cast<int>(feedIds.size());
  for (const QString& id : feedIds) {
    const ItemStore store(context_.paths.itemStore(id));
    auto told = std::make_shared<DeferredMessages>();
    context_.checks.runOnStore(
        store.path(), this,
        [journal = context_.readingJournal.get(), store, id, shared, told] {
          // A feed that has never stored an item has nothing to mark.
          if (!QFileInfo::exists(store.path())) return;
          DeferredMessages quiet;
          const std::optional<StoredItems> items = store.LoadStoredItems(quiet);
          // A store that can't be loaded is skipped; its load errors go to quiet and are never
          // shown.
          if (!items) return;
          std::vector<ItemRef> unread;
          for (const StoredItem& item : items->items) {
            if (item.status != QLatin1String("1")) unread.push_back(item.ref());
          }
          if (unread.empty()) return;
          // Queued for an account's server before the store changes.
          ReadingJournal::Changes journalled;
          for (const ItemRef& ref : unread) journalled.emplace_back(ref, ReadingJournal::Change::Read);
          // If the journal refuses or SetAllStatus reports failure (below zero), the feed never
          // enters shared->unread, so Undo leaves it alone.
          if (!journal->recordOrTell(id, journalled, *told) || store.SetAllStatus(true) < 0) return;
          // Jobs for different stores may run at once, so inserts into the shared hash are locked.
          const std::lock_guard<std::mutex> hold(shared->lock);
          shared->unread.insert(id, unread);
        },
        [this, shared, feedIds, told] {
          told->replayTo(context_.messages);
          // Only the completion that brings left to zero goes on.
          if (--shared->left > 0) return;
          marked_ = std::move(shared->unread);
          qsizetype count = 0;
          // Example: feed A with 3 unread items and feed B with 2 give a count of 5; a feed with
          // none adds no entry.
          for (const std::vector<ItemRef>& refs : std::as_const(marked_)) count += static_cast<qsizetype>(refs.size());
          emit storesChanged(feedIds, false);
          // Nothing was unread: the counts still refresh through storesChanged, but there is
          // nothing to offer.
          if (count == 0) return;
          showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_MARKED")).arg(count));
          undo_->show();
          offer_.start();
        });
  }
}

void MarkReadUndo::undo() {
  offer_.stop();
  undo_->hide();
  // Taking the record out empties marked_, so a second click finds nothing and returns.
  const QHash<QString, std::vector<ItemRef>> marked = std::exchange(marked_, {});
  if (marked.isEmpty()) return;
  auto left = std::make_shared<int>(static_cast<int>(marked.size()));
  const QStringList feedIds = marked.keys();
  for (auto it = marked.cbegin(); it != marked.cend(); ++it) {
    std::vector<ItemStateChange> changes;
    ReadingJournal::Changes journalled;
    for (const ItemRef& ref : it.value()) {
      changes.push_back({ref, false, std::nullopt});
      journalled.emplace_back(ref, ReadingJournal::Change::Unread);
    }
    const ItemStore store(context_.paths.itemStore(it.key()));
    auto told = std::make_shared<DeferredMessages>();
    context_.checks.runOnStore(
        store.path(), this,
        [journal = context_.readingJournal.get(), feedId = it.key(), journalled, store, changes, told] {
          // A refused journal entry leaves that store unchanged; the result of ApplyStates is
          // discarded.
          if (!journal->recordOrTell(feedId, journalled, *told)) return;
          (void)store.ApplyStates(changes);
        },
        [this, left, feedIds, told] {
          told->replayTo(context_.messages);
          // As in mark, only the last completion reports, with undone set so that open viewers of
          // these feeds reload.
          if (--*left > 0) return;
          emit storesChanged(feedIds, true);
          showStatus(context_.languages.getMessages(QStringLiteral("MSG_IDX_UNMARKED")));
        });
  }
}

}  // namespace tidewell
