#pragma once

#include "feeddb/CategoryTree.h"
#include "sync/Account.h"

#include <vector>

namespace tidewell {

// The accounts as the feed tree shows them, beside "Subscribed Feeds": each
// account a top node named after it, the server's categories under it in the
// server's order (its feeds in no category last, under uncategorised), and
// their feeds under them, keyed by their local ids like every feed.
class AccountTree {
 public:
  static std::vector<CategoryNode> nodes(const std::vector<Account>& accounts, const QString& uncategorised);
  // The ids of every account's feeds (for the item index and the counts).
  static QStringList feedIds(const std::vector<Account>& accounts);
};

}  // namespace tidewell
