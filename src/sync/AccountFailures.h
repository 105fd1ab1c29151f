#pragma once

#include "core/AppPaths.h"
#include "feeds/FeedErrors.h"
#include "sync/SyncReport.h"

#include <optional>

namespace tidewell {

// An account whose last sync failed is marked as a feed whose last check
// failed: its fault and its time are kept in FeedErrors.json beside the
// feeds' (under the key of the account's node in the tree), so the tree's
// mark, the run's summary and the command line read it as they read a feed's.
class AccountFailures {
 public:
  static QString key(const QString& accountId);
  // What an ended sync means for the account's mark: its fault, or none after
  // a sync that worked. A sync stopped by the user, or not started because
  // another one of the account ran, changes nothing.
  static FeedErrorChanges of(const QString& accountId, const SyncReport& report);
  static std::optional<FeedError> lastError(const AppPaths& paths, const QString& accountId);
  // Writes the changes into FeedErrors.json; false when it could not be written.
  static bool record(const AppPaths& paths, const FeedErrorChanges& changes);
  // The change to FeedErrors.json of the account's removal.
  static FeedErrorChanges forget(const QString& accountId);
};

}  // namespace tidewell
