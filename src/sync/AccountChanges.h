#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"
#include "feeds/ItemStore.h"
#include "sync/Account.h"
#include "sync/ChangeJournal.h"

#include <optional>
#include <utility>
#include <vector>

namespace tidewell {

// Where a reading change of an account's item is queued for its server. Each
// reader (a window, a command) records the change here first and changes the
// item store after: a crash in between leaves a change the server is sent and
// the next sync brings back, never a change the server never hears of.
// Local feeds record nothing.
class AccountChanges {
 public:
  explicit AccountChanges(AppPaths paths);

  // The accounts as accounts.xml has them (read once); empty when it cannot be read.
  const std::vector<Account>& accounts();
  // The account holding the feed; nullptr for a local feed.
  const Account* accountOf(const QString& feedId);

  // Queues the changes of one feed's items; success (and nothing written) for a local feed.
  Status record(const QString& feedId, const std::vector<std::pair<ItemRef, LocalChangeKind>>& changes);

 private:
  AppPaths paths_;
  std::optional<std::vector<Account>> accounts_;
};

}  // namespace tidewell
