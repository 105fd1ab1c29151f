#pragma once

#include "core/Result.h"
#include "feeds/ItemStore.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tidewell {

// One item's changes: its marks, labels to add or take off, hiding it.
struct ItemChange {
  ItemRef item;
  std::optional<bool> read;
  std::optional<bool> starred;
  QStringList addLabels;
  QStringList removeLabels;
  bool hide = false;  // never a starred item (also one this change stars)
};

// Changes several items of one store in one load and one save, under the
// store's lock: a label set from the viewer or the command line, a rule
// applied to the items already stored.
class StoreEdits {
 public:
  struct Outcome {
    int changed = 0;   // items whose element changed
    int notFound = 0;  // changes whose item the store no longer has
    StoreFault fault = StoreFault::None;
    ErrorInfo error;  // SaveFailed: why
  };

  explicit StoreEdits(QString path) : path_(std::move(path)) {}
  void setLockWaitMs(int milliseconds) { lockWaitMs_ = milliseconds; }

  // A missing store finds no item; a damaged one is left as it is.
  Outcome apply(const std::vector<ItemChange>& changes) const;

 private:
  QString path_;
  int lockWaitMs_ = 10000;
};

}  // namespace tidewell
