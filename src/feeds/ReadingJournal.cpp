/*
 * Helpers built on the two virtual calls: one reports a failed record to the user, and the other
 * queues a Read change for each stored item not yet read.
 */
#include "feeds/ReadingJournal.h"

#include <QFileInfo>

namespace tidewell {

bool ReadingJournal::recordOrTell(const QString& feedId, const Changes& changes, UserMessages& told) {
  // No changes means success without calling record, so nothing is queued and nothing is shown.
  if (changes.empty()) return true;
  const Status recorded = record(feedId, changes);
  if (!recorded) told.showMessage(recorded.error().description, QString(), MessageIcon::Critical);
  return recorded.ok();
}

bool ReadingJournal::recordAllRead(const QString& feedId, const ItemStore& store, UserMessages& told) {
  // A feed that has never stored an item has nothing to mark.
  if (!records(feedId) || !QFileInfo::exists(store.path())) return true;
  const std::optional<StoredItems> stored = store.LoadStoredItems(told);
  if (!stored) return false;
  Changes changes;
  for (const StoredItem& item : stored->items) {
    // Only the status "1" is read; any other text, a blank one included, is queued as Read.
    if (item.status != QLatin1String("1")) changes.emplace_back(item.ref(), Change::Read);
  }
  return recordOrTell(feedId, changes, told);
}

}  // namespace tidewell
