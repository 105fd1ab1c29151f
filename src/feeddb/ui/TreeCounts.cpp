#include "feeddb/ui/TreeCounts.h"

#include "app/AppContext.h"
#include "core/ui/StarIcon.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/SmartNodes.h"
#include "feeds/ItemIndex.h"

#include <QDir>
#include <QTreeWidgetItemIterator>

#include <utility>

namespace tidewell {

TreeCounts::TreeCounts(AppContext& context, CategoryTreeWidget& tree) : QObject(&tree), context_(context), tree_(tree) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &TreeCounts::refresh);
  // Every store is saved by renaming a new file into Data/, which the folder
  // reports; a burst of saves ends in one refresh.
  QDir().mkpath(context_.paths.dataFolder());
  watcher_.addPath(context_.paths.dataFolder());
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
  connect(&tree_, &CategoryTreeWidget::reloaded, this, &TreeCounts::refresh);
}

void TreeCounts::refreshInSteps() {
  // What the index knows shows at once; the stores are then read into it.
  apply();
  running_ = true;
  countAfter([](ItemIndex&) {});
  again_ = true;
}

QStringList TreeCounts::feedIds() const {
  QStringList ids;
  for (QTreeWidgetItemIterator it(&tree_); *it; ++it) {
    if (CategoryTreeWidget::isFeed(*it)) ids << CategoryTreeWidget::keyOf(*it);
  }
  return ids;
}

void TreeCounts::refresh() {
  settle_.stop();
  if (running_) {
    again_ = true;
    return;
  }
  running_ = true;
  countAfter([ids = feedIds()](ItemIndex& index) { index.sync(ids); });
}

void TreeCounts::refreshFeed(const QString& feedId) {
  if (running_) {
    if (!feedsAgain_.contains(feedId)) feedsAgain_ << feedId;
    return;
  }
  running_ = true;
  countAfter([feedId](ItemIndex& index) { index.refresh(feedId); });
}

void TreeCounts::countAfter(std::function<void(ItemIndex&)> work) {
  ItemIndex& index = context_.itemIndex;
  auto snapshot = std::make_shared<Snapshot>();
  index.later(
      [&index, work = std::move(work), snapshot, paths = context_.paths, feeds = tree_.queryFeeds()] {
        work(index);
        snapshot->feeds = index.allCounts();
        snapshot->smart = SmartCounts::read(paths, index, feeds);
      },
      this,
      [this, snapshot] {
        shown_ = std::move(*snapshot);
        finished();
      });
}

// One piece of index work is over: its counts show, and what came in
// meanwhile is asked for in one go.
void TreeCounts::finished() {
  running_ = false;
  apply();
  if (again_) {
    again_ = false;
    feedsAgain_.clear();
    refresh();
  } else if (!feedsAgain_.isEmpty()) {
    running_ = true;
    countAfter([ids = std::exchange(feedsAgain_, {})](ItemIndex& index) {
      for (const QString& id : ids) index.refresh(id);
    });
  }
}

void TreeCounts::ensureStarredNode() {
  QString text = context_.languages.getMessages(QStringLiteral("MSG_IDX_STARRED"));
  if (text.isEmpty()) text = QStringLiteral("Starred");
  if (QTreeWidgetItem* node = tree_.findKey(CategoryTreeWidget::kStarredKey)) {
    if (node->text(0) != text) node->setText(0, text);  // the language may have changed
    return;
  }
  QTreeWidgetItem* node = tree_.newNode(nullptr);
  node->setText(0, text);
  node->setData(0, CategoryTreeWidget::KeyRole, CategoryTreeWidget::kStarredKey);
  node->setIcon(0, StarIcon(true));
  node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

void TreeCounts::apply() {
  ensureStarredNode();
  const QHash<QString, FeedCounts>& counts = shown_.feeds;
  int starred = 0;
  // The root and each account: categories of feeds.
  for (int t = 0; t < tree_.topLevelItemCount(); ++t) {
    QTreeWidgetItem* top = tree_.topLevelItem(t);
    if (!CategoryTreeWidget::isRoot(top) && !CategoryTreeWidget::isAccount(top)) continue;
    int total = 0;
    for (int c = 0; c < top->childCount(); ++c) {
      QTreeWidgetItem* category = top->child(c);
      int sum = 0;
      for (int f = 0; f < category->childCount(); ++f) {
        QTreeWidgetItem* feed = category->child(f);
        const FeedCounts feedCounts = counts.value(CategoryTreeWidget::keyOf(feed));
        CategoryTreeWidget::setCount(feed, feedCounts.unread, feedCounts.unread > 0);
        sum += feedCounts.unread;
        starred += feedCounts.starred;
      }
      CategoryTreeWidget::setCount(category, sum, sum > 0);
      total += sum;
    }
    CategoryTreeWidget::setCount(top, total, total > 0);
  }
  if (QTreeWidgetItem* node = tree_.findKey(CategoryTreeWidget::kStarredKey)) {
    CategoryTreeWidget::setCount(node, starred, false);
  }
  starred_ = starred;
  SmartNodes::show(tree_, shown_.smart, context_.languages);
  emit countsShown();
}

}  // namespace tidewell
