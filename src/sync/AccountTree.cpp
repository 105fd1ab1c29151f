/*
 * Builds the feed tree's account branches from the saved accounts: one top node per account, one
 * child per category id, and the account's feeds under the category whose id they carry.
 */
#include "sync/AccountTree.h"

#include "feeddb/FeedType.h"

namespace tidewell {

std::vector<CategoryNode> AccountTree::nodes(const std::vector<Account>& accounts, const QString& uncategorised) {
  std::vector<CategoryNode> out;
  for (const Account& account : accounts) {
    CategoryNode top{CategoryTree::accountKey(account.id), account.name, CategoryTree::kRootImage, account.url, {}};
    QStringList ids;
    for (const AccountCategory& category : account.categories) ids << category.remoteId;
    for (const AccountFeed& feed : account.feeds) {
      // Category ids that feeds use but the saved categories lack are added after them, in
      // first-seen order, so every feed ends up under some node.
      if (!ids.contains(feed.categoryId)) ids << feed.categoryId;
    }
    for (const QString& id : ids) {
      QString title = account.categoryTitle(id);
      // A category id for which categoryTitle() gives no text is shown under the caller's
      // uncategorised label.
      if (title.isEmpty()) title = uncategorised;
      CategoryNode category{
          CategoryTree::accountCategoryKey(account.id, id), title, CategoryTree::kCategoryImage, {}, {}};
      for (const AccountFeed& feed : account.feeds) {
        if (feed.categoryId != id) continue;
        category.children.push_back({feed.id, feed.title, static_cast<int>(FeedType::RSS) + 3, feed.url, {}});
      }
      top.children.push_back(std::move(category));
    }
    out.push_back(std::move(top));
  }
  return out;
}

QStringList AccountTree::feedIds(const std::vector<Account>& accounts) {
  QStringList ids;
  for (const Account& account : accounts) {
    for (const AccountFeed& feed : account.feeds) ids << feed.id;
  }
  return ids;
}

}  // namespace tidewell
