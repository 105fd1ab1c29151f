/*
 * Folds an item's text field on first request and caches it per field, so later matches reuse it.
 */
#include "query/QueryItem.h"

#include "query/QueryFold.h"

namespace tidewell {

const QString& PreparedItem::spaced(QueryField which) const {
  const auto field = static_cast<size_t>(which);
  // The enum value indexes both six-slot arrays. A text changed through item() after folding is
  // not folded again.
  if (!done_[field]) {
    const QString* source = nullptr;
    switch (which) {
      case QueryField::Any:
      case QueryField::Title: source = &item_.title; break;
      case QueryField::Text: source = &item_.text; break;
      case QueryField::Author: source = &item_.author; break;
      case QueryField::Feed: source = &item_.feedName; break;
      case QueryField::Category: source = &item_.category; break;
    }
    folded_[field] = QueryFold::spaced(*source);
    done_[field] = true;
  }
  return folded_[field];
}

}  // namespace tidewell
