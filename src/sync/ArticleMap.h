#pragma once

#include "feeds/ItemStore.h"
#include "sync/SyncState.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace tidewell {

// Which stored item holds which of the server's articles, both ways. Items
// are found by their id and occurrence: the k-th stored item with an id holds
// the k-th article (in the server's order) the account keeps under that id in
// that feed, since the sync appends them in that order.
class ArticleMap {
 public:
  explicit ArticleMap(const SyncState& state);

  // "" when no article is kept there.
  QString articleAt(const QString& feedId, const ItemRef& item) const;
  std::optional<ItemRef> itemOf(const QString& articleId) const;
  // The articles kept under an item id in a feed, in the server's order.
  const std::vector<QString>& articlesUnder(const QString& feedId, const QString& itemId) const;

 private:
  static QString key(const QString& feedId, const QString& itemId) { return feedId + QLatin1Char('\n') + itemId; }

  QHash<QString, std::vector<QString>> byItem_;  // feed + item id -> article ids, ascending
  QHash<QString, ItemRef> byArticle_;
};

}  // namespace tidewell
