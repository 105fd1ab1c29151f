#pragma once

#include "core/AppPaths.h"
#include "feeds/ReadingJournal.h"

#include <mutex>

namespace tidewell {

// The windows' reading changes of account feeds, queued in their accounts'
// change journals (see AccountChanges). accounts.xml is read at each change:
// an account added, synced or removed meanwhile counts at once. Called from
// the workers of many stores at a time.
class AccountReadingJournal final : public ReadingJournal {
 public:
  explicit AccountReadingJournal(AppPaths paths);

  bool records(const QString& feedId) override;
  Status record(const QString& feedId, const Changes& changes) override;

 private:
  AppPaths paths_;
  std::mutex lock_;
};

}  // namespace tidewell
