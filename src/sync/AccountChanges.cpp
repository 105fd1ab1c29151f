/*
 * Reads accounts.xml lazily, once per object. record turns one feed's item changes into journal
 * entries that share one UTC time and appends them to the journal file of the feed's account.
 */
#include "sync/AccountChanges.h"

#include "sync/AccountsFile.h"
#include "sync/SyncFiles.h"

namespace tidewell {

AccountChanges::AccountChanges(AppPaths paths) : paths_(std::move(paths)) {}

const std::vector<Account>& AccountChanges::accounts() {
  // A failed read caches an empty list, so later calls do not try again.
  if (!accounts_) accounts_ = AccountsFile(paths_).load().valueOr({});
  return *accounts_;
}

const Account* AccountChanges::accountOf(const QString& feedId) { return AccountsFile::ofFeed(accounts(), feedId); }

Status AccountChanges::record(const QString& feedId, const std::vector<std::pair<ItemRef, LocalChangeKind>>& changes) {
  const Account* account = accountOf(feedId);
  if (account == nullptr || changes.empty()) return Status::success();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  std::vector<LocalChange> entries;
  entries.reserve(changes.size());
  for (const auto& [item, kind] : changes) entries.push_back({now, feedId, item.id, item.occurrence, kind});
  return ChangeJournal(SyncFiles::journalFile(paths_, account->id)).append(entries);
}

}  // namespace tidewell
