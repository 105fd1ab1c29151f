/*
 * Builds both lookups once from a sync state. Articles not marked gone are grouped by feed and
 * item id, and each group is sorted with SyncState::articleLess. An article's position in its
 * group becomes its occurrence.
 */
#include "sync/ArticleMap.h"

#include <algorithm>

namespace tidewell {

ArticleMap::ArticleMap(const SyncState& state) {
  for (auto it = state.articles.cbegin(); it != state.articles.cend(); ++it) {
    if (!it->gone) byItem_[key(it->feedId, it->itemId)].push_back(it.key());
  }
  for (auto it = byItem_.begin(); it != byItem_.end(); ++it) {
    std::sort(it->begin(), it->end(), SyncState::articleLess);
    // The item id is read from the group's first article. Every article in a group shares it,
    // because the group key contains it.
    const QString& itemId = state.articles.value(it->front()).itemId;
    for (size_t k = 0; k < it->size(); ++k) byArticle_.insert(it->at(k), ItemRef{itemId, static_cast<int>(k)});
  }
}

QString ArticleMap::articleAt(const QString& feedId, const ItemRef& item) const {
  const auto found = byItem_.constFind(key(feedId, item.id));
  // A negative or out-of-range occurrence gives "", e.g. occurrence 2 when only two articles sit
  // under the id.
  if (found == byItem_.constEnd() || item.occurrence < 0 || static_cast<size_t>(item.occurrence) >= found->size()) {
    return {};
  }
  return found->at(static_cast<size_t>(item.occurrence));
}

std::optional<ItemRef> ArticleMap::itemOf(const QString& articleId) const {
  const auto found = byArticle_.constFind(articleId);
  if (found == byArticle_.constEnd()) return std::nullopt;
  return *found;
}

const std::vector<QString>& ArticleMap::articlesUnder(const QString& feedId, const QString& itemId) const {
  static const std::vector<QString> none;
  const auto found = byItem_.constFind(key(feedId, itemId));
  return found == byItem_.constEnd() ? none : *found;
}

}  // namespace tidewell
