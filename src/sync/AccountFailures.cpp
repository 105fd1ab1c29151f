/*
 * Turns sync outcomes into FeedErrors.json changes under the account's tree key. A nullopt entry
 * clears the mark and a FeedError sets it. record writes the changes, and lastError reads the
 * entry back.
 */
#include "sync/AccountFailures.h"

#include "feeddb/CategoryTree.h"
#include "sync/SyncError.h"

namespace tidewell {

QString AccountFailures::key(const QString& accountId) { return CategoryTree::accountKey(accountId); }

FeedErrorChanges AccountFailures::of(const QString& accountId, const SyncReport& report) {
  if (report.ok()) return {{key(accountId), std::nullopt}};
  const auto kind = static_cast<SyncError>(report.error.number);
  // Stopped and Busy yield an empty change set. record treats that as success without opening the
  // file.
  if (kind == SyncError::Stopped || kind == SyncError::Busy) return {};
  return {{key(accountId), FeedError{report.error.description, QDateTime::currentDateTimeUtc()}}};
}

std::optional<FeedError> AccountFailures::lastError(const AppPaths& paths, const QString& accountId) {
  const QHash<QString, FeedError> errors = FeedErrors(paths.file(FeedErrors::kFileName)).load();
  const auto it = errors.find(key(accountId));
  // No entry under the key means no failure is recorded.
  if (it == errors.end()) return std::nullopt;
  return *it;
}

bool AccountFailures::record(const AppPaths& paths, const FeedErrorChanges& changes) {
  return changes.isEmpty() || FeedErrors(paths.file(FeedErrors::kFileName)).update(changes);
}

FeedErrorChanges AccountFailures::forget(const QString& accountId) { return {{key(accountId), std::nullopt}}; }

}  // namespace tidewell
