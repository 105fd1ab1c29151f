#pragma once

#include "feeds/FeedItem.h"
#include "feeds/ItemMarks.h"
#include "feeds/ItemStore.h"
#include "query/QueryItem.h"

#include <vector>

namespace tidewell {

class CategoryTree;

// Items and feeds in the form a query matches them, with the body reduced to
// the words the index keeps (SearchableText), so that a rule over a new item
// and a smart feed over the stored ones see the same text.
class QueryItems {
 public:
  // The subscribed feeds with their names and categories, in tree order.
  static std::vector<QueryFeed> feedsOf(const CategoryTree& tree);

  static QueryItem fromStored(const StoredItem& item, const QueryFeed& feed);
  // A new item before it is stored, with the marks the rules gave it so far.
  static QueryItem fromNew(const FeedItem& item, const QueryFeed& feed, const ItemMarks& marks = {});
};

}  // namespace tidewell
