/*
 * Turns stored items and newly fetched items into the QueryItem form that queries match, each
 * tagged with its feed's id, name and category. Both paths reduce the body with SearchableText and
 * turn the date into a number through DateKey, so that rules and stored searches see the same
 * values. feedsOf flattens the tree: the root's children are categories, and their children are
 * feeds.
 */
#include "feeds/QueryItems.h"

#include "feeddb/CategoryTree.h"
#include "feeds/FeedDates.h"
#include "feeds/SearchText.h"

namespace tidewell {

namespace {

// A key that does not parse as a whole number, an empty one included, gives 0.
qint64 keyNumber(const QString& key) {
  bool ok = false;
  const qint64 number = key.toLongLong(&ok);
  return ok ? number : 0;
}

void setFeed(QueryItem& out, const QueryFeed& feed) {
  out.feedId = feed.id;
  out.feedName = feed.name;
  out.category = feed.category;
}

}  // namespace

std::vector<QueryFeed> QueryItems::feedsOf(const CategoryTree& tree) {
  std::vector<QueryFeed> feeds;
  for (const CategoryNode& category : tree.root().children) {
    for (const CategoryNode& feed : category.children) feeds.push_back({feed.key, feed.text, category.text});
  }
  return feeds;
}

QueryItem QueryItems::fromStored(const StoredItem& item, const QueryFeed& feed) {
  QueryItem out;
  setFeed(out, feed);
  out.title = item.title;
  out.text = SearchableText(item.body());
  out.author = item.author;
  out.labels = item.labels;
  // Only a trimmed status that reads as a nonzero number counts as read; a blank or non-numeric
  // status reads as 0 and so as unread.
  out.unread = item.status.trimmed().toInt() == 0;
  out.starred = item.starred;
  out.enclosure = !item.media.trimmed().isEmpty();
  // The stored date is split back into FeedItem fields so that DateKey builds the same key it
  // builds for a new item.
  FeedItem date;
  ItemStore::SplitStoredDate(item.date, date);
  out.dateKey = keyNumber(DateKey(date));
  return out;
}

QueryItem QueryItems::fromNew(const FeedItem& item, const QueryFeed& feed, const ItemMarks& marks) {
  QueryItem out;
  setFeed(out, feed);
  out.title = item.title;
  out.text = SearchableText(item.body());
  out.author = item.author;
  out.labels = marks.labels;
  out.unread = !marks.read;
  out.starred = marks.starred;
  out.enclosure = !item.media.trimmed().isEmpty();
  out.dateKey = keyNumber(DateKey(item));
  return out;
}

}  // namespace tidewell
