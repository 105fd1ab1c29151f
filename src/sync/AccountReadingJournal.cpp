/*
 * Passes the windows' reading changes to the account change journals. Each ReadingJournal change
 * is mapped to a LocalChangeKind and handed to a fresh AccountChanges, which finds the feed's
 * account. One mutex serializes the lookup and the write across calling threads.
 */
#include "sync/AccountReadingJournal.h"

#include "sync/AccountChanges.h"

namespace tidewell {

namespace {

LocalChangeKind kindOf(ReadingJournal::Change change) {
  switch (change) {
    case ReadingJournal::Change::Read: return LocalChangeKind::Read;
    case ReadingJournal::Change::Unread: return LocalChangeKind::Unread;
    case ReadingJournal::Change::Star: return LocalChangeKind::Star;
    case ReadingJournal::Change::Unstar: return LocalChangeKind::Unstar;
  }
  // Reached only for a value outside the four enumerators, which falls back to Read.
  return LocalChangeKind::Read;
}

}  // namespace

AccountReadingJournal::AccountReadingJournal(AppPaths paths) : paths_(std::move(paths)) {}

bool AccountReadingJournal::records(const QString& feedId) {
  const std::lock_guard<std::mutex> hold(lock_);
  return AccountChanges(paths_).accountOf(feedId) != nullptr;
}

Status AccountReadingJournal::record(const QString& feedId, const Changes& changes) {
  std::vector<std::pair<ItemRef, LocalChangeKind>> entries;
  entries.reserve(changes.size());
  // The conversion runs before the lock is taken, so the lock is held only for the journal work.
  for (const auto& [item, change] : changes) entries.emplace_back(item, kindOf(change));
  const std::lock_guard<std::mutex> hold(lock_);
  return AccountChanges(paths_).record(feedId, entries);
}

}  // namespace tidewell
