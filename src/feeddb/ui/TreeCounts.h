#pragma once

#include "feeds/ItemIndex.h"
#include "smart/SmartCounts.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace tidewell {

struct AppContext;
class CategoryTreeWidget;

// Keeps the tree's unread counts, its Starred node and its smart feeds and
// labels in step with the item stores through the item index: on start,
// after every rebuild of the tree, when a window reports a change, and when
// any store in Data/ is written (a scheduled
// check, another program), shortly after the last write. The stores are
// read and the counts taken on the index's own thread; the window only
// shows the counts it gets back.
class TreeCounts : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSettleMs = 150;

  TreeCounts(AppContext& context, CategoryTreeWidget& tree);

  // Reads the changed stores of every feed of the tree and shows the counts.
  void refresh();
  // The same for an index that has yet to be built (the counts show as the
  // stores are read).
  void refreshInSteps();
  // The counts are not yet what the stores hold.
  bool building() const { return running_ || again_; }
  // One feed changed (its viewer wrote it): only its store is compared.
  void refreshFeed(const QString& feedId);

  QStringList feedIds() const;
  int starredCount() const { return starred_; }

 signals:
  // The counts on screen changed (the Starred list may follow).
  void countsShown();

 private:
  // What the index's thread counted, for the window to show.
  struct Snapshot {
    QHash<QString, FeedCounts> feeds;
    SmartCounts smart;
  };
  // Runs work on the index's thread, then counts there and shows the counts.
  void countAfter(std::function<void(ItemIndex&)> work);
  void apply();
  void ensureStarredNode();
  void finished();

  AppContext& context_;
  CategoryTreeWidget& tree_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  bool running_ = false;    // a sync is on the index's thread
  bool again_ = false;      // and the whole tree is to be compared once more after it
  QStringList feedsAgain_;  // or these feeds
  int starred_ = 0;
  Snapshot shown_;
};

}  // namespace tidewell
