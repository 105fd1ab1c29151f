#pragma once

#include "core/Result.h"

#include <QString>

namespace tidewell {

// What one sync of an account brought in and sent out.
struct SyncReport {
  QString account;  // the account's name
  int feedsAdded = 0;
  int feedsRemoved = 0;
  int feedsChanged = 0;  // renamed, moved or given another address on the server
  int newItems = 0;
  // Local changes sent to the server.
  int sentRead = 0;
  int sentUnread = 0;
  int sentStarred = 0;
  int sentUnstarred = 0;
  // Queued changes of items the server no longer keeps (nothing to send them to).
  int dropped = 0;
  // The server's changes brought to the local items.
  int receivedRead = 0;
  int receivedUnread = 0;
  int receivedStarred = 0;
  int receivedUnstarred = 0;
  // Set when the sync did not end: what stopped it (number: a SyncError).
  bool failed = false;
  ErrorInfo error;

  bool ok() const { return !failed; }
};

}  // namespace tidewell
