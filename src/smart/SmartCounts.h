#pragma once

#include "core/AppPaths.h"
#include "feeds/ItemIndex.h"
#include "query/QueryItem.h"

#include <vector>

namespace tidewell {

// What the tree shows beside the feeds: each smart feed and each label with
// its unread items.
struct SmartCount {
  QString name;
  QString query;  // what opening it searches for
  int unread = 0;
  int total = 0;
};

struct SmartCounts {
  std::vector<SmartCount> smartFeeds;  // in the user's order
  std::vector<SmartCount> labels;      // by name

  // Reads SmartFeeds.xml and counts over the index; for the index's own
  // thread (ItemIndex::later), as the counts follow every change.
  static SmartCounts read(const AppPaths& paths, ItemIndex& index, const std::vector<QueryFeed>& feeds);
  // The query that lists a label's items.
  static QString labelQuery(const QString& label);
};

}  // namespace tidewell
