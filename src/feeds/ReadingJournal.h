#pragma once

#include "core/Result.h"
#include "core/UserMessages.h"
#include "feeds/ItemStore.h"

#include <QString>

#include <utility>
#include <vector>

namespace tidewell {

// Where a reading change of a feed that another place also keeps (an
// account's feed on a sync server) is queued before its store changes, so a
// crash in between loses nothing. The windows call it on the worker that then
// writes the store, in the same piece of work; local feeds record nothing.
// The program fills it with the accounts' queue; the windows know no server.
class ReadingJournal {
 public:
  enum class Change { Read, Unread, Star, Unstar };
  using Changes = std::vector<std::pair<ItemRef, Change>>;

  virtual ~ReadingJournal() = default;

  // Whether the feed's changes are queued at all (false for a local feed).
  virtual bool records(const QString& feedId) = 0;
  // Queues the changes; success (and nothing written) for a local feed. On a
  // failure the store must stay as it is.
  virtual Status record(const QString& feedId, const Changes& changes) = 0;

  // record(), with a failure told to the user; true when the store may change.
  bool recordOrTell(const QString& feedId, const Changes& changes, UserMessages& told);
  // Before the whole store is marked read: its unread items, as read.
  bool recordAllRead(const QString& feedId, const ItemStore& store, UserMessages& told);
};

// Records nothing: a program without accounts.
class NoReadingJournal final : public ReadingJournal {
 public:
  bool records(const QString&) override { return false; }
  Status record(const QString&, const Changes&) override { return Status::success(); }
};

}  // namespace tidewell
