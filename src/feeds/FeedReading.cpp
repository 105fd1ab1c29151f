/*
 * Writes reading marks (read, starred, labels) into the per-feed item stores and then brings the
 * item index up to date for each feed touched. The static helpers walk a CategoryTree two levels
 * deep: the root's children are categories, and their children are feeds keyed by id. Each
 * mutating method opens an ItemStore at the path AppPaths gives for the feed id, writes to it, and
 * calls index_.refresh(id) whether or not the write succeeded. Failures are reported through the
 * shared UserMessages.
 */
#include "feeds/FeedReading.h"

#include "core/RuntimeError.h"
#include "core/UserMessages.h"
#include "feeddb/CategoryTree.h"
#include "feeds/ItemIndex.h"
#include "feeds/StoreEdits.h"
#include "query/QueryFold.h"

#include <QFileInfo>

namespace tidewell {

FeedReading::FeedReading(AppPaths paths, ItemIndex& index, UserMessages& messages)
    : paths_(std::move(paths)), index_(index), messages_(messages) {}

// A feed listed under two categories appears once, at its first position; contains() is a linear
// scan, so the cost grows with the square of the feed count.
QStringList FeedReading::FeedIds(const CategoryTree& tree) {
  QStringList ids;
  for (const CategoryNode& category : tree.root().children) {
    for (const CategoryNode& feed : category.children) {
      if (!ids.contains(feed.key)) ids << feed.key;
    }
  }
  return ids;
}

// Only the first category whose name matches ignoring case is used, and its feed keys are not
// deduplicated, unlike in FeedIds.
QStringList FeedReading::CategoryFeedIds(const CategoryTree& tree, const QString& categoryName) {
  QStringList ids;
  for (const CategoryNode& category : tree.root().children) {
    if (category.text.compare(categoryName, Qt::CaseInsensitive) != 0) continue;
    for (const CategoryNode& feed : category.children) ids << feed.key;
    break;
  }
  return ids;
}

// A failing store does not stop the loop. For example, if two stores change 3 and 5 items and a
// third fails, the result is -1 even though 8 items were marked.
int FeedReading::MarkAllRead(const QStringList& feedIds) {
  int changed = 0;
  bool failed = false;
  for (const QString& id : feedIds) {
    const ItemStore store(paths_.itemStore(id));
    // A feed that has never stored an item has nothing to mark.
    if (!QFileInfo::exists(store.path())) continue;
    const int count = store.SetAllStatus(true);
    if (count < 0) {
      failed = true;
    } else {
      changed += count;
    }
    // Refreshing even after a failed write keeps the index in line with whatever the store now
    // holds.
    index_.refresh(id);
  }
  return failed ? -1 : changed;
}

bool FeedReading::SetStarred(const QString& feedId, const ItemRef& item, bool starred) {
  const bool ok =
      ItemStore(paths_.itemStore(feedId))
          .ItemOperation(item, starred ? QStringLiteral("star") : QStringLiteral("unstar"), false, messages_);
  index_.refresh(feedId);
  return ok;
}

bool FeedReading::SetRead(const QString& feedId, const ItemRef& item, bool read) {
  const bool ok = ItemStore(paths_.itemStore(feedId))
                      .ItemOperation(item, read ? QStringLiteral("read") : QStringLiteral("unread"), false, messages_);
  index_.refresh(feedId);
  return ok;
}

bool FeedReading::SetLabel(const QString& feedId, const ItemRef& item, const QString& label, bool on) {
  // A label that folds to nothing is refused before any store is opened. The stored form is
  // simplified, so "  a  b " becomes "a b".
  if (QueryFold::label(label).isEmpty()) return false;
  ItemChange change;
  change.item = item;
  (on ? change.addLabels : change.removeLabels) << label.simplified();
  const StoreEdits::Outcome outcome = StoreEdits(paths_.itemStore(feedId)).apply({change});
  index_.refresh(feedId);
  switch (outcome.fault) {
    // Without a fault, the result is false when the item was not found in the store; no message is
    // shown in that case.
    case StoreFault::None: return outcome.notFound == 0;
    case StoreFault::Locked:
      messages_.showMessage(QString::fromLatin1(kStoreBusyText), QString::fromLatin1(kStoreBusyTitle),
                            MessageIcon::Exclamation);
      return false;
    case StoreFault::Damaged:
      messages_.showMessage(QStringLiteral("Failed to load the Feed Data file details."),
                            QStringLiteral("Invalid File format!"), MessageIcon::Exclamation);
      return false;
    case StoreFault::SaveFailed:
      reportRuntimeError(messages_, QStringLiteral("SetLabel"), 2, outcome.error);
      return false;
  }
  // Reached only for a fault value that none of the cases above handles.
  return false;
}

}  // namespace tidewell
