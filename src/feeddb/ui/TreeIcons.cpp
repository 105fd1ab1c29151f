/*
 * Fetches site icons for feed nodes in the tree. feedChecked passes a checked feed's hints to
 * FeedIcons, which asks the allowed callback for each feed, and a found icon is pushed to the tree
 * by feed id.
 */
#include "feeddb/ui/TreeIcons.h"

#include "app/AppContext.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeds/FeedOptions.h"

#include <QNetworkAccessManager>

namespace tidewell {

TreeIcons::TreeIcons(AppContext& context, CategoryTreeWidget& tree, QNetworkAccessManager* manager)
    : QObject(&tree),
      tree_(tree),
      ownManager_(manager ? nullptr : std::make_unique<QNetworkAccessManager>()),
      icons_(context.paths, manager ? manager : ownManager_.get()) {
  icons_.setAllowed([&context](const QString& feedId) {
    return FeedOptions(context.paths.itemStore(feedId)).loadsRemotePictures(context.settings.remotePictures != 0);
  });
  connect(&icons_, &FeedIcons::fetched, this, [this](const QString& feedId, const FeedIconResult& result) {
    if (result.found) tree_.showFeedIcon(feedId);
  });
}

TreeIcons::~TreeIcons() = default;

void TreeIcons::feedChecked(const QString& feedId, const FeedIconHints& hints) {
  const QTreeWidgetItem* node = tree_.findKey(feedId);
  // Keys that are not feed nodes, or ids the tree does not hold, get no request.
  if (CategoryTreeWidget::isFeed(node)) icons_.request(feedId, CategoryTreeWidget::tagOf(node), hints);
}

}  // namespace tidewell
