#pragma once

#include "core/AppPaths.h"
#include "query/QueryItem.h"
#include "smart/Rule.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

namespace tidewell {

class ItemIndex;

// A rule applied now to the items already stored ("Apply to existing items
// now"): the index finds what its query matches (hidden items left out), and
// each feed's store takes the rule's actions in one save; the index follows.
// Announcing has no meaning here, so notify and no-notify do nothing; a
// starred item is never hidden. The caller brings the index in line with the
// stores first.
class ExistingItems {
 public:
  struct Outcome {
    int matched = 0;          // items the query matched
    int changed = 0;          // items whose marks changed
    QStringList failedFeeds;  // stores that could not be changed (busy, damaged, not saved)
  };

  ExistingItems(AppPaths paths, ItemIndex& index, std::vector<QueryFeed> feeds);

  // False in valid when the rule's query does not parse (nothing done).
  Outcome apply(const Rule& rule, bool* valid = nullptr, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

 private:
  AppPaths paths_;
  ItemIndex& index_;
  std::vector<QueryFeed> feeds_;
};

}  // namespace tidewell
