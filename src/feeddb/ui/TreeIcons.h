#pragma once

#include "feeds/FeedIcons.h"

#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace tidewell {

struct AppContext;
class CategoryTreeWidget;

// Brings the sites' icons into the tree: a feed checked while it has no icon
// gets one fetched in the background, once per run, from what its check read
// (a feed added in the feed dialog or imported from a list is checked at
// once, so it gets its icon then); a fetched icon shows at once.
class TreeIcons : public QObject {
  Q_OBJECT

 public:
  // manager must outlive this object; none: it uses one of its own (the
  // tree lives as long as its window, longer than the window's own manager).
  TreeIcons(AppContext& context, CategoryTreeWidget& tree, QNetworkAccessManager* manager = nullptr);
  ~TreeIcons() override;

  // A check of this feed read its answer as a feed, and found these hints:
  // it gets an icon when it has none yet.
  void feedChecked(const QString& feedId, const tidewell::FeedIconHints& hints);
  FeedIcons& icons() { return icons_; }

 private:
  CategoryTreeWidget& tree_;
  std::unique_ptr<QNetworkAccessManager> ownManager_;  // before icons_: it outlives their downloads
  FeedIcons icons_;
};

}  // namespace tidewell
