#pragma once

#include "feeddb/CategoryTree.h"
#include "feeddb/FeedRecord.h"
#include "query/QueryItem.h"

#include <QHash>
#include <QTreeWidget>

#include <optional>
#include <vector>

namespace tidewell {

struct AppContext;
class TreeHost;

// tvCategories: the categories and feeds of feeds.fdb as LoadCategories
// builds them, and beside them each sync account's (the host's accountNodes). Double-click opens a feed, F2 renames,
// the right button pops up the host's feed or category menu, and a feed dragged onto another category moves there.
class CategoryTreeWidget : public QTreeWidget {
  Q_OBJECT

 public:
  // ErrorRole, ErrorTimeRole: why and when a feed's last check failed (TreeFailures).
  enum Role { KeyRole = Qt::UserRole, TagRole, ImageRole, CountRole, ErrorRole, ErrorTimeRole };
  // The node after the root that lists the starred items of every feed.
  static inline const QString kStarredKey = QStringLiteral("starred");
  static inline const QString kFeedMimeType = QStringLiteral("application/x-tidewell-feed");

  CategoryTreeWidget(AppContext& context, TreeHost& host, QWidget* parent = nullptr);
  ~CategoryTreeWidget() override;

  // Rebuilds the tree from the file; the previously selected node (by key)
  // is selected again when it still exists.
  void LoadCategories();
  // The root's caption in the current language.
  void retranslate();

  // Node helpers by the key rules of the tree.
  static QString keyOf(const QTreeWidgetItem* item);
  static QString tagOf(const QTreeWidgetItem* item);
  static int imageOf(const QTreeWidgetItem* item);
  // The type of a feed node (its picture stands for it).
  static FeedType feedTypeOf(const QTreeWidgetItem* item);
  static bool isRoot(const QTreeWidgetItem* item);
  static bool isFeed(const QTreeWidgetItem* item);
  static bool isCategory(const QTreeWidgetItem* item);
  // A sync account's top node, or a node under one: the account's server
  // decides its categories and feeds, so nothing here renames them, and a
  // move or a delete goes to the server (accountFeedDropped, deleteRequested).
  static bool isAccount(const QTreeWidgetItem* item);
  static bool inAccount(const QTreeWidgetItem* item);
  // The record of a feed node: name, category (parent's text), id, type, URL.
  static FeedRecord recordOf(const QTreeWidgetItem* feedItem);

  QTreeWidgetItem* rootItem() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }
  QTreeWidgetItem* findKey(const QString& key) const;
  // The subscribed feeds with their categories, as feed: and category: see them.
  std::vector<QueryFeed> queryFeeds() const;
  QTreeWidgetItem* selectedNode() const;

  // Starts editing the selected node's label (F2); the root is never edited.
  bool beginRename();
  // The rules a finished label edit goes through; true when the new text
  // was written and the node shows it, false when the edit is cancelled.
  bool AfterLabelEdit(QTreeWidgetItem* item, const QString& newText);

  // Drag and drop, also for tests: whether a drag may start from this node
  // (feeds only; it then becomes the dragged feed), whether the node under the
  // pointer takes a drop (categories only; an account's feed only on its own
  // account's), and the drop itself.
  bool beginFeedDrag(QTreeWidgetItem* item);
  bool acceptsDrop(const QTreeWidgetItem* target) const;
  void dropDraggedFeedOn(QTreeWidgetItem* target);
  const std::optional<FeedRecord>& draggedFeed() const { return dragged_; }

  // The picture of a node by its image number (feed type + 3 for feeds).
  static QIcon imageIcon(int image);
  // A feed's picture: its site's icon when one is stored, else its type's.
  QIcon feedIcon(const QString& feedId, int image) const;
  // The feed's node shows the icon stored for it now.
  void showFeedIcon(const QString& feedId);

  // Opens the feed of a node as a double-click does.
  void openNode(QTreeWidgetItem* item);

  // The unread count shown after a node's name ("Coastal Gazette (12)", in
  // bold while above 0); the name itself stays the node's text.
  static void setCount(QTreeWidgetItem* item, int count, bool bold);
  static QString shownText(const QTreeWidgetItem* item);
  // A new node under parent (at the top without one) whose spoken name
  // follows its text and count.
  QTreeWidgetItem* newNode(QTreeWidgetItem* parent);
  // What a screen reader says of a node: its name and unread count.
  QString spokenText(const QTreeWidgetItem* item) const;
  // Why and when a feed node's last check failed; "" when it did not.
  QString failureText(const QTreeWidgetItem* item) const;

 signals:
  // The tree was rebuilt from the file (counts and extra nodes go again).
  void reloaded();
  // Enter or a double-click on the Starred node, a smart feed's or a label's
  // node: what it lists, as a query.
  void queryNodeOpened(const QString& name, const QString& query);
  // Delete on a feed or category.
  // The menu key or right button on a node that is neither feed nor category.
  void nodeMenuRequested(QTreeWidgetItem* item, const QPoint& globalPos);
  void deleteRequested(QTreeWidgetItem* item);
  // A feed of an account dropped on another of the same account's
  // categories: its server moves it (the tree follows the next reload).
  void accountFeedDropped(const QString& feedId, const QString& categoryKey);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The Menu key and Shift+F10 open the node's menu as the right button does.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // A node and its children, under parent or (none) detached; account: under a sync account's node.
  QTreeWidgetItem* buildNode(const CategoryNode& node, QTreeWidgetItem* parent = nullptr, bool account = false);
  void popupMenuOf(QTreeWidgetItem* item, const QPoint& globalPos);

  AppContext& context_;
  TreeHost& host_;
  std::optional<FeedRecord> dragged_;
  mutable QHash<QString, QTreeWidgetItem*> keys_;  // findKey's table: the first node of each key
  mutable bool keysComplete_ = false;              // every node of the tree is in keys_
};

}  // namespace tidewell
