#pragma once

#include <QString>

namespace tidewell {

struct FeedItem;

// What makes an item the same item at every check: the MD5 of its link where
// it has one (the item id every store keys items by), else a digest of its
// guid (RSS) or id (ATOM), else a digest of its title, date and body.
// Dates never take part where there is a link or a guid: a feed that
// corrects an item's date still serves the same item.
class ItemIdentity {
 public:
  static QString of(const FeedItem& item);

  // The last resort for an item with neither link nor guid, also what a
  // stored linkless item written before identities were kept is known by:
  // the digest of title, stored date ("2002-Sep-07T00:00:01", "--T") and
  // body (the content, else the description).
  static QString ofContent(const QString& title, const QString& storedDate, const QString& body);
  static QString ofContent(const FeedItem& item);
};

}  // namespace tidewell
