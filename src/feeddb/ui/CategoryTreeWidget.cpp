/*
 * Shows the local database's categories and feeds under a root node, followed by the account nodes
 * the host supplies, and rebuilds everything from mCategories in LoadCategories. Each node keeps
 * its key, tag (a feed's URL), picture code and count in item data roles. TreeNode and the
 * delegate work out tooltips, spoken text and the shown count when asked. Renames pass through
 * AfterLabelEdit, which writes through mCategories or mFeeds before the label changes. Feed drags
 * run from startDrag through dropEvent to a queued dropDraggedFeedOn, which either moves the feed
 * in the file and reloads, or emits accountFeedDropped. A key-to-node table speeds up findKey and
 * is dropped by the model's signals.
 */
#include "feeddb/ui/CategoryTreeWidget.h"

#include "app/AppContext.h"
#include "core/Utilities.h"
#include "feeddb/FeedType.h"
#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
#include "feeddb/ui/SmartNodes.h"
#include "feeddb/ui/TreeFailures.h"
#include "feeddb/ui/TreeHost.h"
#include "feeds/FeedIcons.h"
#include "feeds/ItemTitle.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>

namespace tidewell {

namespace {

// Routes a finished label edit through the tree's rules instead of writing
// the typed text straight into the node.
class LabelEditDelegate : public QStyledItemDelegate {
 public:
  explicit LabelEditDelegate(CategoryTreeWidget* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  // Nothing is written into the model here: AfterLabelEdit changes the label only when the
  // database accepted the new name, so a rejected edit leaves the old text showing.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return;
    if (QTreeWidgetItem* item = tree_->itemFromIndex(index)) tree_->AfterLabelEdit(item, line->text());
  }

 protected:
  // The count is drawn after the name, never stored in it: renames, moves
  // and the feed records keep reading the plain name.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // A name is shown as text: a direction override cannot make
    // "Invoice \u202Efdp.exe" read as "Invoice exe.pdf".
    option->text = ItemTitle::plain(option->text);
    // Count 3 on "News" shows "News (3)", and a count of zero or less shows the bare name.
    const int count = index.data(CategoryTreeWidget::CountRole).toInt();
    if (count > 0) option->text += QStringLiteral(" (%1)").arg(count);
    if (!index.data(CategoryTreeWidget::ErrorRole).toString().isEmpty()) {
      // A node without a picture of its own still shows the sign.
      if (option->decorationSize.isEmpty()) option->decorationSize = QSize(16, 16);
      option->icon = TreeFailures::markedIcon(option->icon, option->decorationSize);
      option->features |= QStyleOptionViewItem::HasDecoration;
    }
  }

 private:
  CategoryTreeWidget* tree_;
};

QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }

// Why and when the node's feed last failed, as its tooltip says it.
QString failure(const QTreeWidgetItem* item) {
  // A node not yet placed in this tree has no failure text.
  const auto* tree = qobject_cast<const CategoryTreeWidget*>(item->treeWidget());
  return tree != nullptr ? tree->failureText(item) : QString();
}

// A node whose spoken name is worked out when asked for: renames, counts and
// the language change it without anyone having to keep it up to date.
class TreeNode : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;

  QVariant data(int column, int role) const override {
    if (role == Qt::AccessibleTextRole && column == 0) {
      if (const auto* tree = qobject_cast<const CategoryTreeWidget*>(treeWidget())) return tree->spokenText(this);
    }
    if (role == Qt::ToolTipRole && column == 0) {
      const QString failed = failure(this);
      // The tooltip keeps its stored text and adds the failure on a second line.
      if (!failed.isEmpty()) return QTreeWidgetItem::data(column, role).toString() + QLatin1Char('\n') + failed;
    }
    return QTreeWidgetItem::data(column, role);
  }
};

}  // namespace

CategoryTreeWidget::CategoryTreeWidget(AppContext& context, TreeHost& host, QWidget* parent)
    : QTreeWidget(parent), context_(context), host_(host) {
  setObjectName(QStringLiteral("tvCategories"));
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  // Editing starts only through beginRename (F2 or a caller), so a double-click opens the node
  // instead of editing it.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  // Drag start, the accepted drops and the drop itself are all handled by the overrides below, not
  // by the view's row moving.
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setItemDelegate(new LabelEditDelegate(this));
  header()->setStretchLastSection(true);
  // A long name gives way in its middle, so its unread count stays in view.
  setTextElideMode(Qt::ElideMiddle);
  setAccessibleName(context_.languages.getMessages(QStringLiteral("MSG_ACC_TREE")));

  connect(this, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { host_.setNewFeedEnabled(item && !isRoot(item)); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { openNode(item); });
  // The key table holds node pointers: any node that goes (or moves) empties
  // it; a new node or a changed key makes it incomplete.
  const auto forget = [this] {
    keys_.clear();
    keysComplete_ = false;
  };
  connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
  connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, forget);
  connect(model(), &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
  connect(model(), &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
  // New rows or changed data may bring keys the table lacks. Existing entries stay, because
  // findKey checks each one against the node's current key.
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { keysComplete_ = false; });
  connect(model(), &QAbstractItemModel::dataChanged, this, [this] { keysComplete_ = false; });
}

// The view's model outlives this part of the tree: its removals while the
// widget goes must not reach the key table.
CategoryTreeWidget::~CategoryTreeWidget() { disconnect(model(), nullptr, this, nullptr); }

void CategoryTreeWidget::setCount(QTreeWidgetItem* item, int count, bool bold) {
  // The count and font are set only when they change: every setData emits dataChanged, which marks
  // the key table incomplete and repaints the row.
  if (item->data(0, CountRole).toInt() != count) item->setData(0, CountRole, count);
  QFont font = item->font(0);
  if (font.bold() != bold) {
    font.setBold(bold);
    item->setFont(0, font);
  }
}

// Produces the same text the delegate draws, such as "News (3)".
QString CategoryTreeWidget::shownText(const QTreeWidgetItem* item) {
  const int count = item->data(0, CountRole).toInt();
  const QString name = ItemTitle::plain(item->text(0));
  return count > 0 ? name + QStringLiteral(" (%1)").arg(count) : name;
}

// Nodes are made as TreeNode so they get the computed tooltip and spoken text. A node without a
// parent becomes a top-level node of this tree.
QTreeWidgetItem* CategoryTreeWidget::newNode(QTreeWidgetItem* parent) {
  return parent ? new TreeNode(parent) : new TreeNode(this);
}

QString CategoryTreeWidget::spokenText(const QTreeWidgetItem* item) const {
  const int count = item->data(0, CountRole).toInt();
  // The Starred node counts starred items, not unread ones.
  QString text = count <= 0 || keyOf(item) == kStarredKey
                     ? shownText(item)
                     : context_.languages.getMessages(QStringLiteral("MSG_ACC_COUNT"))
                           .arg(ItemTitle::plain(item->text(0)))
                           .arg(count);
  // The warning sign is only a picture: the name says it too.
  const QString failed = failureText(item);
  if (!failed.isEmpty()) text += QStringLiteral(", ") + failed;
  return text;
}

QString CategoryTreeWidget::failureText(const QTreeWidgetItem* item) const {
  return TreeFailures::describe(item, context_);
}

void CategoryTreeWidget::keyPressEvent(QKeyEvent* event) {
  QTreeWidgetItem* item = selectedNode();
  // Enter opens the selected node, just as a double-click does.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && item) {
    openNode(item);
    return;
  }
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    // The menu's position comes from contextMenuEvent, which places it under the selected row for
    // a keyboard request.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
    contextMenuEvent(&menu);
    return;
  }
  // An account's feed is unsubscribed on its server; its categories are the server's.
  if (event->matches(QKeySequence::Delete) && item && (isFeed(item) || isCategory(item))) {
    emit deleteRequested(item);
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

QString CategoryTreeWidget::keyOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, KeyRole).toString() : QString();
}
QString CategoryTreeWidget::tagOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, TagRole).toString() : QString();
}
int CategoryTreeWidget::imageOf(const QTreeWidgetItem* item) { return item ? item->data(0, ImageRole).toInt() : 0; }
FeedType CategoryTreeWidget::feedTypeOf(const QTreeWidgetItem* item) { return feedTypeOfImage(imageOf(item)); }
bool CategoryTreeWidget::isRoot(const QTreeWidgetItem* item) { return item && CategoryTree::isRootKey(keyOf(item)); }
std::vector<QueryFeed> CategoryTreeWidget::queryFeeds() const {
  std::vector<QueryFeed> feeds;
  // The accounts' feeds are searched as the local ones are.
  for (int t = 0; t < topLevelItemCount(); ++t) {
    const QTreeWidgetItem* top = topLevelItem(t);
    if (!isRoot(top) && !isAccount(top)) continue;
    for (int c = 0; c < top->childCount(); ++c) {
      const QTreeWidgetItem* category = top->child(c);
      for (int f = 0; f < category->childCount(); ++f) {
        const QTreeWidgetItem* feed = category->child(f);
        if (isFeed(feed)) feeds.push_back({keyOf(feed), feed->text(0), category->text(0)});
      }
    }
  }
  return feeds;
}

bool CategoryTreeWidget::isFeed(const QTreeWidgetItem* item) { return item && CategoryTree::isFeedKey(keyOf(item)); }
// A category is any child of the root, so an account's categories are not categories here.
bool CategoryTreeWidget::isCategory(const QTreeWidgetItem* item) {
  return item && item->parent() && isRoot(item->parent());
}

bool CategoryTreeWidget::isAccount(const QTreeWidgetItem* item) {
  return item && !item->parent() && CategoryTree::isAccountKey(keyOf(item));
}

// Climbs to the top node and asks whether it is an account.
bool CategoryTreeWidget::inAccount(const QTreeWidgetItem* item) {
  while (item && item->parent()) item = item->parent();
  return isAccount(item);
}

// The record is built from the node, not the file: its label, its parent's label as category, its
// key as id and its tag as URL.
FeedRecord CategoryTreeWidget::recordOf(const QTreeWidgetItem* feedItem) {
  FeedRecord record;
  record.name = feedItem->text(0);
  record.category = feedItem->parent() ? feedItem->parent()->text(0) : QString();
  record.id = keyOf(feedItem);
  record.type = feedTypeOf(feedItem);
  record.url = tagOf(feedItem);
  return record;
}

QIcon CategoryTreeWidget::imageIcon(int image) {
  // Made once: a tree of thousands of feeds shares five pictures.
  static const QIcon root(QStringLiteral(":/icons/tree-root.png"));
  static const QIcon category(QStringLiteral(":/icons/tree-category.png"));
  static const QIcon atom(QStringLiteral(":/icons/tree-atom.png"));
  static const QIcon podcast(QStringLiteral(":/icons/tree-podcast.png"));
  static const QIcon rss(QStringLiteral(":/icons/tree-rss.png"));
  // Codes 1, 2, 4 and 5 pick their own pictures; any other code, 3 included, shows the RSS
  // picture.
  switch (image) {
    case 1: return root;
    case 2: return category;
    case 4: return atom;
    case 5: return podcast;
    default: return rss;
  }
}

QIcon CategoryTreeWidget::feedIcon(const QString& feedId, int image) const {
  const QString path = FeedIcons::storedIcon(context_.paths, feedId);
  if (!path.isEmpty()) {
    const QImage stored(path);
    // An unreadable file falls back to the type picture. A readable one adds its full-size pixmap
    // plus a smooth 16×16 copy matching the tree's icon size.
    if (!stored.isNull()) {
      QIcon icon;
      icon.addPixmap(QPixmap::fromImage(stored));
      icon.addPixmap(QPixmap::fromImage(stored.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      return icon;
    }
  }
  return imageIcon(image);
}

void CategoryTreeWidget::showFeedIcon(const QString& feedId) {
  QTreeWidgetItem* item = findKey(feedId);
  // Does nothing for an unknown key or a node that is not a feed.
  if (!isFeed(item)) return;
  item->setIcon(0, feedIcon(feedId, imageOf(item)));
}

QTreeWidgetItem* CategoryTreeWidget::buildNode(const CategoryNode& node, QTreeWidgetItem* parent, bool account) {
  // Top nodes are made without a tree so LoadCategories can add them in one batch.
  QTreeWidgetItem* item = parent ? new TreeNode(parent) : new TreeNode();
  item->setText(0, node.text);
  item->setData(0, KeyRole, node.key);
  item->setData(0, TagRole, node.tag);
  item->setData(0, ImageRole, node.image);
  item->setIcon(0, CategoryTree::isFeedKey(node.key) ? feedIcon(node.key, node.image) : imageIcon(node.image));
  item->setToolTip(0, node.tag.isEmpty() ? ItemTitle::plain(node.text) : node.tag);
  // Once a top node is an account, every node below it is treated as an account node.
  account = account || (!parent && CategoryTree::isAccountKey(node.key));
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (account) {
    // The server decides its names; a feed moves among the account's
    // categories on the server.
    if (CategoryTree::isFeedKey(node.key)) flags |= Qt::ItemIsDragEnabled;
    if (parent != nullptr && isAccount(parent)) flags |= Qt::ItemIsDropEnabled;
  } else {
    // Local nodes other than the root are editable, feeds included. Only feeds can be dragged, and
    // only nodes that are neither feeds nor the root take drops.
    if (!CategoryTree::isRootKey(node.key)) flags |= Qt::ItemIsEditable;
    if (CategoryTree::isFeedKey(node.key)) flags |= Qt::ItemIsDragEnabled;
    if (!CategoryTree::isFeedKey(node.key) && !CategoryTree::isRootKey(node.key)) flags |= Qt::ItemIsDropEnabled;
  }
  item->setFlags(flags);
  for (const CategoryNode& child : node.children) buildNode(child, item, account);
  return item;
}

void CategoryTreeWidget::LoadCategories() {
  // The selection is restored by key after the rebuild. If the key is gone, nothing is selected.
  const QString selectedKey = keyOf(selectedNode());
  CategoryTree model;
  mCategories(context_.paths, context_.messages).LoadCategories(model);
  setUpdatesEnabled(false);
  // Clearing deletes every node, and the connected model signals empty the key table before the
  // nodes go.
  clear();
  // Each top node is built whole before it joins the view: the view then
  // takes its rows once instead of one insertion (and one relayout) per feed.
  QList<QTreeWidgetItem*> tops;
  tops << buildNode(model.root());
  for (const CategoryNode& account : host_.accountNodes()) tops << buildNode(account);
  addTopLevelItems(tops);
  for (QTreeWidgetItem* top : tops) {
    // Top nodes and their direct children are expanded; deeper levels stay collapsed.
    top->setExpanded(true);
    for (int i = 0; i < top->childCount(); ++i) top->child(i)->setExpanded(true);
  }
  // Replaces the root's label with the current language's text.
  retranslate();
  if (QTreeWidgetItem* again = findKey(selectedKey)) setCurrentItem(again);
  setUpdatesEnabled(true);
  emit reloaded();
}

void CategoryTreeWidget::retranslate() {
  setAccessibleName(context_.languages.getMessages(QStringLiteral("MSG_ACC_TREE")));
  if (QTreeWidgetItem* root = rootItem()) {
    const QString text = context_.languages.getMessages(QStringLiteral("MSG_WND_ROOT"));
    root->setText(0, text);
    root->setToolTip(0, text);
  }
}

QTreeWidgetItem* CategoryTreeWidget::findKey(const QString& key) const {
  if (key.isEmpty()) return nullptr;
  // Looked up for every count, icon and check: one walk fills the table, which
  // any removal empties (a node seen again under its key is still checked).
  const auto known = keys_.constFind(key);
  // A cached entry is checked against its node's current key, because a data change can give a
  // node another key.
  if (known != keys_.constEnd() && keyOf(*known) == key) return *known;
  // A complete table that lacks the key means no node has it, so no walk is needed.
  if (keysComplete_) return nullptr;
  keys_.clear();
  for (QTreeWidgetItemIterator it(const_cast<CategoryTreeWidget*>(this)); *it; ++it) {
    const QString itemKey = keyOf(*it);
    // When keys repeat, the first node in the walk's pre-order keeps the key.
    if (!itemKey.isEmpty() && !keys_.contains(itemKey)) keys_.insert(itemKey, *it);
  }
  keysComplete_ = true;
  return keys_.value(key);
}

QTreeWidgetItem* CategoryTreeWidget::selectedNode() const {
  const QList<QTreeWidgetItem*> items = selectedItems();
  return items.isEmpty() ? currentItem() : items.first();
}

bool CategoryTreeWidget::beginRename() {
  QTreeWidgetItem* item = selectedNode();
  // The root and account nodes are never renamed.
  if (!item || isRoot(item) || inAccount(item)) return false;
  editItem(item, 0);
  return true;
}

bool CategoryTreeWidget::AfterLabelEdit(QTreeWidgetItem* item, const QString& newText) {
  if (!item || isRoot(item) || inAccount(item)) return false;
  const QString current = item->text(0);
  if (util::IsBlank(newText)) return false;
  // A change of case alone is ignored: renaming "news" to "News" returns false without a message.
  if (newText.compare(current, Qt::CaseInsensitive) == 0) return false;
  mCategories categories(context_.paths, context_.messages);
  if (categories.CategoryExists(newText)) {
    context_.messages.showMessage(
        QStringLiteral("Category with same Name already exists. Try some other Category Name ..."),
        QStringLiteral("Category Exists!"), MessageIcon::Exclamation);
    return false;
  }
  if (isFeed(item)) {
    // The record's other fields come from the node itself, so EditFeed with move = false rewrites
    // them unchanged and only the name differs.
    FeedRecord record = recordOf(item);
    record.name = newText;
    // A feed the file did not take keeps its stored name on screen too.
    if (!mFeeds(context_.paths, context_.messages).EditFeed(record, false)) return false;
    item->setText(0, newText);
    // The host gets the feed's id and its new name.
    host_.feedRenamed(record.id, newText);
    return true;
  }
  // The category is found by the label it had before the edit.
  if (!categories.EditCategory(current, newText)) {
    context_.messages.showMessage(QStringLiteral("Application failed to access Category named ") + quoted(current) +
                                      QStringLiteral(" in database. Edit operation failed. Please Refresh Category "
                                                     "tree and try again ..."),
                                  QStringLiteral("Alert!"), MessageIcon::Exclamation);
    return false;
  }
  item->setText(0, newText);
  return true;
}

void CategoryTreeWidget::openNode(QTreeWidgetItem* item) {
  // The Starred node always opens the "is:starred" query.
  if (item && keyOf(item) == kStarredKey) {
    emit queryNodeOpened(item->text(0), QStringLiteral("is:starred"));
    return;
  }
  if (const QString query = SmartNodes::queryOf(item); !query.isEmpty()) {
    emit queryNodeOpened(item->text(0), query);
    return;
  }
  if (!item || !isFeed(item) || !item->parent()) return;
  const QString url = tagOf(item);
  // A window opens only when the host reports none open for this URL.
  if (!host_.IsFeedOpen(url, true)) {
    host_.OpenFeedWindow(item->text(0), keyOf(item), url, feedTypeOf(item), true);
  }
}

void CategoryTreeWidget::mousePressEvent(QMouseEvent* event) {
  // Any button, the right one included, makes the pressed node current, so the right-release menu
  // belongs to the node under the mouse.
  if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
  QTreeWidget::mousePressEvent(event);
}

void CategoryTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::RightButton) return;
  popupMenuOf(selectedNode(), event->globalPosition().toPoint());
}

void CategoryTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's menu comes with the button's release.
  if (event->reason() == QContextMenuEvent::Mouse) return;
  QTreeWidgetItem* item = selectedNode();
  if (!item) return;
  const QRect row = visualItemRect(item);
  // The menu opens just under the row, 16 pixels in from its left edge.
  popupMenuOf(item, viewport()->mapToGlobal(QPoint(row.left() + 16, row.bottom())));
  event->accept();
}

void CategoryTreeWidget::popupMenuOf(QTreeWidgetItem* item, const QPoint& globalPos) {
  // Only local feeds and the root's categories get the host's own menus; account feeds, account
  // categories and account nodes go out through nodeMenuRequested.
  if (!item || isRoot(item)) return;
  // An account's nodes have the account's menu (the host's, by nodeMenuRequested).
  if (isFeed(item) && !inAccount(item)) {
    host_.popupFeedMenu(globalPos);
  } else if (isCategory(item)) {
    host_.popupCategoryMenu(globalPos);
  } else {
    emit nodeMenuRequested(item, globalPos);
  }
}

void CategoryTreeWidget::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeats are ignored, so holding F2 starts editing only once.
  if (event->key() == Qt::Key_F2 && !event->isAutoRepeat()) {
    beginRename();
    return;
  }
  QTreeWidget::keyReleaseEvent(event);
}

bool CategoryTreeWidget::beginFeedDrag(QTreeWidgetItem* item) {
  // A drag that is not of a feed clears the saved record, so an old record is never dropped.
  if (!isFeed(item) || !item->parent()) {
    dragged_.reset();
    return false;
  }
  dragged_ = recordOf(item);
  return true;
}

bool CategoryTreeWidget::acceptsDrop(const QTreeWidgetItem* target) const {
  const QTreeWidgetItem* feed = dragged_ ? findKey(dragged_->id) : nullptr;
  // A local feed, or a drag whose feed is no longer in the tree, may land on any child of the
  // root.
  if (feed == nullptr || !inAccount(feed)) return isCategory(target);
  // An account's feed stays in its account: only its server can move it.
  const QTreeWidgetItem* account = feed->parent() ? feed->parent()->parent() : nullptr;
  return target != nullptr && target->parent() != nullptr && target->parent() == account && !isFeed(target);
}

void CategoryTreeWidget::dropDraggedFeedOn(QTreeWidgetItem* target) {
  if (!dragged_ || !acceptsDrop(target)) return;
  const FeedRecord moving = *dragged_;
  const QString targetName = target->text(0);
  // Dropping onto the category the feed already has, compared by exact text, does nothing.
  if (targetName == moving.category) return;
  const QString question = QStringLiteral("Are you sure you want to move selected Feed from ") +
                           quoted(moving.category) + QStringLiteral(" to ") + quoted(targetName) +
                           QStringLiteral(" category?");
  // Declining leaves both the file and the saved drag as they were.
  if (!context_.messages.askYesNo(question, QStringLiteral("Change Category?"))) return;
  if (inAccount(target)) {
    dragged_.reset();
    emit accountFeedDropped(moving.id, keyOf(target));
    return;
  }
  mFeeds feeds(context_.paths, context_.messages);
  FeedRecord atTarget = moving;
  atTarget.category = targetName;
  // A feed with the same name or URL already in the target category stops the move.
  if (feeds.FeedExists(atTarget)) {
    context_.messages.showMessage(
        QStringLiteral("Feed with same URL already exists under category ") + quoted(targetName) + QStringLiteral("."),
        QStringLiteral("Feed already Exists!"), MessageIcon::Information);
    return;
  }
  // The tree is rebuilt only when the move was saved; otherwise the tree and the saved drag are
  // left as they were.
  if (feeds.EditFeed(moving, true, targetName)) {
    dragged_.reset();
    LoadCategories();
  }
}

void CategoryTreeWidget::startDrag(Qt::DropActions) {
  QTreeWidgetItem* item = selectedNode();
  if (!beginFeedDrag(item)) return;
  auto* mime = new QMimeData;
  // The payload is the feed's id in UTF-8, and exec returns once the drop is over.
  mime->setData(kFeedMimeType, dragged_->id.toUtf8());
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->setPixmap(item->icon(0).pixmap(16, 16));
  drag->exec(Qt::MoveAction);
}

void CategoryTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags that start in this tree and carry a feed id are taken.
  if (event->source() == this && event->mimeData()->hasFormat(kFeedMimeType)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void CategoryTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  if (event->source() == this && acceptsDrop(target)) {
    // Making the target current highlights the category the feed would land on.
    setCurrentItem(target);
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

void CategoryTreeWidget::dropEvent(QDropEvent* event) {
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  // The tree is rebuilt on a move: the view must not move rows itself.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (event->source() != this || !acceptsDrop(target)) return;
  // The question and the rebuild run once the drag has fully ended.
  const QString targetKey = keyOf(target);
  QMetaObject::invokeMethod(
      this, [this, targetKey] { dropDraggedFeedOn(findKey(targetKey)); }, Qt::QueuedConnection);
}

}  // namespace tidewell
