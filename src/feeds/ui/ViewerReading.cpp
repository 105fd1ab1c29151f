/*
 * Runs the reading side of a feed viewer's item list. wrapList puts a query filter box above the
 * list and routes the list's keys, the star cell's mouse presses and the filter box's keys through
 * eventFilter. Star, label and read changes show in the rows at once; writeLater then applies them
 * to the item store through the program's checks and undoes the row when the write reports
 * failure. Reloads asked for while the viewer loads or checks wait in reloadPending_ until
 * checkFinished, and afterLoad applies the filter and pending selections after each load.
 */
#include "feeds/ui/ViewerReading.h"

#include "app/AppContext.h"
#include "core/DeferredMessages.h"
#include "core/ui/StarIcon.h"
#include "feeds/ItemIndex.h"
#include "feeds/ReadingJournal.h"
#include "feeds/StoreEdits.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/ViewerHost.h"
#include "feeds/ui/frmViewFeed.h"
#include "query/QueryParser.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <vector>

namespace tidewell {

namespace {

// Builds a set key such as "feed/abc#2". Two rows match only when feed, id and occurrence all
// agree, which is why applyFilter keys hits by feed only in a query view.
QString refKey(const QString& feed, const QString& id, int occurrence) {
  return feed + QLatin1Char('/') + id + QLatin1Char('#') + QString::number(occurrence);
}

// The occurrence tells apart items that share an id within one store.
ItemRef refOf(const QTreeWidgetItem* row) {
  return {row->data(frmViewFeed::ColTitle, frmViewFeed::IdRole).toString(),
          row->data(frmViewFeed::ColTitle, frmViewFeed::OccurrenceRole).toInt()};
}

bool isUnread(const QTreeWidgetItem* row) { return row->data(frmViewFeed::ColTitle, frmViewFeed::UnreadRole).toBool(); }

}  // namespace

// Parented to the viewer, so it is destroyed with it. checkFinished reloads only when reloadStored
// was turned away earlier.
ViewerReading::ViewerReading(frmViewFeed& viewer, AppContext& context, ViewerHost& host)
    : QObject(&viewer), viewer_(viewer), context_(context), host_(host) {
  // Items stored by another check while this window loaded were not in the
  // list it read and are not new to its own check either.
  connect(&viewer_, &frmViewFeed::checkFinished, this, [this] {
    if (!reloadPending_) return;
    reloadPending_ = false;
    reloadStored();
  });
}

void ViewerReading::retranslate() {
  // Before wrapList has run there is no filter box, and nothing is done.
  if (filter_ == nullptr) return;
  filter_->setPlaceholderText(context_.languages.getMessages(QStringLiteral("MSG_IDX_FILTER")));
  filter_->setAccessibleName(filter_->placeholderText());
}

// Once this has run, list_ is set and eventFilter starts handling events. It must be called before
// the viewer's key and mouse handling here can work.
QWidget* ViewerReading::wrapList(QTreeWidget* list) {
  auto* box = new QWidget(&viewer_);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  filter_ = new QLineEdit(box);
  filter_->setObjectName(QStringLiteral("txtFilter"));
  filter_->setClearButtonEnabled(true);
  // Called once filter_ exists, so the placeholder text gets filled.
  retranslate();
  filterError_ = new QLabel(box);
  filterError_->setObjectName(QStringLiteral("lblFilterError"));
  filterError_->setWordWrap(true);
  filterError_->hide();
  layout->addWidget(filter_);
  layout->addWidget(filterError_);
  layout->addWidget(list);
  connect(filter_, &QLineEdit::textChanged, this, &ViewerReading::applyFilter);
  // Down from the filter box goes on into the list.
  filter_->installEventFilter(this);
  list->installEventFilter(this);
  // After the selection has moved (a mouse press moves the current row first).
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { followSelection(viewer_.selectedRow()); });
  // A press on the star cell stars the row without selecting (and so
  // without reading) it.
  list_ = list;
  viewport_ = list->viewport();
  viewport_->installEventFilter(this);
  return box;
}

// The podcast icon depends only on whether MediaRole is non-empty. describeRow runs last, after
// both icons are set.
void ViewerReading::decorate(QTreeWidgetItem* row) const {
  const bool starred = row->data(frmViewFeed::ColTitle, frmViewFeed::StarRole).toBool();
  row->setIcon(frmViewFeed::ColStar, StarIcon(starred));
  // An episode shows it beside its date, as its feed shows it in the tree.
  const bool enclosure = !row->data(frmViewFeed::ColTitle, frmViewFeed::MediaRole).toString().isEmpty();
  row->setIcon(frmViewFeed::ColPublished, enclosure ? QIcon(QStringLiteral(":/icons/tree-podcast.png")) : QIcon());
  viewer_.describeRow(row);
}

// The filter is reapplied first so that selectFirstUnread, which skips hidden rows, picks a
// visible one. Each pending flag is cleared before it is acted on.
void ViewerReading::afterLoad() {
  if (filter_ && !filter_->text().trimmed().isEmpty()) applyFilter();
  if (firstUnreadPending_) {
    firstUnreadPending_ = false;
    selectFirstUnread();
  }
  if (itemPending_) {
    const ItemRef item = *itemPending_;
    itemPending_.reset();
    selectItem(item);
  }
}

void ViewerReading::changed(const QString& feedId) { emit viewer_.itemsChanged(feedId); }

// A null row comes from a cleared selection and is ignored. followed_ remembers the row shown
// through selection, for consumeFollowed.
void ViewerReading::followSelection(QTreeWidgetItem* current) {
  if (!current) return;
  followed_ = current;
  host_.enableSendByEmail();
  viewer_.ShowItemPreview();
}

void ViewerReading::adoptCursorRow(QTreeWidget* list) {
  // After a delete the keyboard's row stands unselected beside a blank
  // preview; a key the user presses there acts on that row, as a right
  // click does: selected for the command, not shown.
  if (viewer_.selectedRow() || !list->currentItem()) return;
  // Blocking signals keeps itemSelectionChanged from reaching followSelection, so the row is
  // selected for a command but not previewed.
  const QSignalBlocker quiet(list);
  list->currentItem()->setSelected(true);
}

// Answers true at most once for the followed row, because followed_ is cleared on every call. A
// null row gives false.
bool ViewerReading::consumeFollowed(const QTreeWidgetItem* row) {
  const bool was = row && row == followed_;
  followed_ = nullptr;
  return was;
}

// The store and the shared message buffer and flag are captured by value, so both callables see
// the same state. The first callable runs the change and records its result. The second replays
// the collected messages to the user, calls undo only when the change returned false, and emits
// itemsChanged either way.
void ViewerReading::writeLater(const QString& feedId, std::function<bool(const ItemStore&, UserMessages&)> change,
                               std::function<void()> undo) {
  const ItemStore store(context_.paths.itemStore(feedId));
  auto told = std::make_shared<DeferredMessages>();
  auto written = std::make_shared<bool>(false);
  context_.checks.runOnStore(
      store.path(), this, [store, change = std::move(change), told, written] { *written = change(store, *told); },
      [this, feedId, told, written, undo = std::move(undo)] {
        told->replayTo(context_.messages);
        if (!*written && undo) undo();
        changed(feedId);
      });
}

// The rows show a change at once; the store is written beside the window,
// in order with every other change of it, and a change it refuses is undone.
void ViewerReading::toggleStar(QTreeWidgetItem* row) {
  // The row is flipped and redrawn before the write.
  if (!row) return;
  const bool starred = !row->data(frmViewFeed::ColTitle, frmViewFeed::StarRole).toBool();
  const ItemRef ref = refOf(row);
  const QString feed = frmViewFeed::rowFeed(row);
  row->setData(frmViewFeed::ColTitle, frmViewFeed::StarRole, starred);
  decorate(row);
  const QString feedId = viewer_.feedOf(row);
  writeLater(
      feedId,
      [journal = context_.readingJournal.get(), feedId, ref, starred](const ItemStore& store, UserMessages& told) {
        const auto change = starred ? ReadingJournal::Change::Star : ReadingJournal::Change::Unstar;
        // Because of the &&, the store is changed only when the journal accepted the change.
        return journal->recordOrTell(feedId, {{ref, change}}, told) &&
               store.ItemOperation(ref, starred ? QStringLiteral("star") : QStringLiteral("unstar"), false, told);
      },
      [this, feed, ref, starred] {
        // The undo looks the row up again by feed and reference, since the row may have been
        // removed by a reload in the meantime. A missing row is skipped.
        if (QTreeWidgetItem* again = rowOf(feed, ref)) {
          again->setData(frmViewFeed::ColTitle, frmViewFeed::StarRole, !starred);
          decorate(again);
        }
      });
}

QStringList ViewerReading::labelsOf(const QTreeWidgetItem* row) {
  return row ? row->data(frmViewFeed::ColTitle, frmViewFeed::LabelsRole).toStringList() : QStringList();
}

// Labels are compared case-insensitively. For example, before ["News"] and labels ["news","Tech"]
// give addLabels ["Tech"] and nothing to remove. A change of case alone returns early and leaves
// the row as it was.
void ViewerReading::setLabels(QTreeWidgetItem* row, const QStringList& labels) {
  if (!row) return;
  const QStringList before = labelsOf(row);
  ItemChange change;
  change.item = refOf(row);
  for (const QString& label : labels) {
    if (!before.contains(label, Qt::CaseInsensitive)) change.addLabels << label;
  }
  for (const QString& label : before) {
    if (!labels.contains(label, Qt::CaseInsensitive)) change.removeLabels << label;
  }
  if (change.addLabels.isEmpty() && change.removeLabels.isEmpty()) return;
  row->setData(frmViewFeed::ColTitle, frmViewFeed::LabelsRole, labels);
  writeLater(
      viewer_.feedOf(row),
      [change](const ItemStore& store, UserMessages&) {
        // Only a write with StoreFault::None counts as success.
        return StoreEdits(store.path()).apply({change}).fault == StoreFault::None;
      },
      [this, feed = frmViewFeed::rowFeed(row), ref = change.item, before] {
        if (QTreeWidgetItem* again = rowOf(feed, ref))
          again->setData(frmViewFeed::ColTitle, frmViewFeed::LabelsRole, before);
      });
}

void ViewerReading::markAllRead() {
  // A query view marks only its listed rows.
  if (viewer_.showsQuery()) return markListedRead();
  showAllRead();
  const QString feedId = viewer_.FeedID();
  writeLater(
      feedId,
      [journal = context_.readingJournal.get(), feedId](const ItemStore& store, UserMessages& told) {
        // On failure the undo reloads the rows from the store, replacing the all-read rows shown
        // by showAllRead.
        return journal->recordAllRead(feedId, store, told) && store.SetAllStatus(true) >= 0;
      },
      [this] { reloadStored(); });
}

// Unread rows hidden by the filter box are included. Each feed gets one writeLater, with its
// journal entries and store edits together.
void ViewerReading::markListedRead() {
  // Only what the query lists, each feed's items in one save of its store.
  QTreeWidget* list = viewer_.lstItems();
  QHash<QString, std::vector<ItemChange>> byFeed;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (!isUnread(row)) continue;
    ItemChange change;
    change.item = refOf(row);
    change.read = true;
    byFeed[viewer_.feedOf(row)].push_back(change);
    viewer_.setRowRead(row, true);
  }
  for (auto feed = byFeed.cbegin(); feed != byFeed.cend(); ++feed) {
    ReadingJournal::Changes journalled;
    for (const ItemChange& change : feed.value()) journalled.emplace_back(change.item, ReadingJournal::Change::Read);
    writeLater(
        feed.key(),
        [journal = context_.readingJournal.get(), feedId = feed.key(), journalled = std::move(journalled),
         changes = feed.value()](const ItemStore& store, UserMessages& told) {
          return journal->recordOrTell(feedId, journalled, told) &&
                 StoreEdits(store.path()).apply(changes).fault == StoreFault::None;
        },
        [this] { reloadStored(); });
  }
}

void ViewerReading::showAllRead() {
  QTreeWidget* list = viewer_.lstItems();
  for (int i = 0; i < list->topLevelItemCount(); ++i) viewer_.setRowRead(list->topLevelItem(i), true);
}

void ViewerReading::markSelectedUnread() {
  QTreeWidgetItem* row = viewer_.selectedRow();
  if (!row) return;
  const ItemRef ref = refOf(row);
  viewer_.setRowRead(row, false);
  const QString feedId = viewer_.feedOf(row);
  writeLater(
      feedId,
      [journal = context_.readingJournal.get(), feedId, ref](const ItemStore& store, UserMessages& told) {
        return journal->recordOrTell(feedId, {{ref, ReadingJournal::Change::Unread}}, told) &&
               store.ItemOperation(ref, QStringLiteral("unread"), false, told);
      },
      [this, feed = frmViewFeed::rowFeed(row), ref] {
        if (QTreeWidgetItem* again = rowOf(feed, ref)) viewer_.setRowRead(again, true);
      });
}

QTreeWidgetItem* ViewerReading::rowOf(const QString& feed, const ItemRef& ref) const {
  QTreeWidget* list = viewer_.lstItems();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    const ItemRef other = refOf(row);
    if (other.id == ref.id && other.occurrence == ref.occurrence && frmViewFeed::rowFeed(row) == feed) return row;
  }
  return nullptr;
}

// A null start searches from the top row inclusive. Hidden rows are skipped, and null means no
// visible unread row is below.
QTreeWidgetItem* ViewerReading::nextUnreadFrom(QTreeWidgetItem* start, bool includeStart) const {
  QTreeWidget* list = viewer_.lstItems();
  QTreeWidgetItem* row = start;
  if (!row) {
    row = list->topLevelItemCount() > 0 ? list->topLevelItem(0) : nullptr;
    includeStart = true;
  }
  if (row && !includeStart) row = list->itemBelow(row);
  for (; row; row = list->itemBelow(row)) {
    if (!row->isHidden() && isUnread(row)) return row;
  }
  return nullptr;
}

// Order of search: below the selection, then from the top, then the host's next feed. It returns
// false even when the host was asked.
bool ViewerReading::selectNextUnread(bool acrossFeeds) {
  if (QTreeWidgetItem* next = nextUnreadFrom(viewer_.selectedRow(), false)) {
    viewer_.lstItems()->setCurrentItem(next);
    viewer_.lstItems()->scrollToItem(next);
    return true;
  }
  // Unread rows above the selection come first, then the other feeds.
  if (QTreeWidgetItem* first = nextUnreadFrom(nullptr, true)) {
    viewer_.lstItems()->setCurrentItem(first);
    viewer_.lstItems()->scrollToItem(first);
    return true;
  }
  // A query's rows already come from every feed.
  if (acrossFeeds && !viewer_.showsQuery()) host_.nextUnreadAfter(viewer_.FeedID());
  return false;
}

bool ViewerReading::selectFirstUnread() {
  QTreeWidgetItem* first = nextUnreadFrom(nullptr, true);
  if (!first) return false;
  viewer_.lstItems()->setCurrentItem(first);
  viewer_.lstItems()->scrollToItem(first);
  return true;
}

// Rows are matched by id and occurrence only. Clearing the filter for a hidden row fires
// textChanged, whose applyFilter shows every row again.
bool ViewerReading::selectItem(const ItemRef& item) {
  QTreeWidget* list = viewer_.lstItems();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    const ItemRef ref = refOf(row);
    if (ref.id != item.id || ref.occurrence != item.occurrence) continue;
    if (row->isHidden() && filter_) filter_->clear();
    list->setCurrentItem(row);
    list->scrollToItem(row);
    return true;
  }
  return false;
}

// While loading or checking, the reload waits for checkFinished. The selected row is restored by
// feed and reference with signals blocked, so it becomes current without being previewed again.
void ViewerReading::reloadStored() {
  if (viewer_.loading_ || viewer_.stillExecuting_) {
    reloadPending_ = true;
    return;
  }
  QTreeWidgetItem* selected = viewer_.selectedRow();
  const std::optional<ItemRef> keep = selected ? std::optional<ItemRef>(refOf(selected)) : std::nullopt;
  const QString keepFeed = selected ? frmViewFeed::rowFeed(selected) : QString();
  QTreeWidget* list = viewer_.lstItems();
  const QSignalBlocker quiet(list);
  viewer_.LoadStoredItems();
  if (!keep) return;
  if (QTreeWidgetItem* again = rowOf(keepFeed, *keep)) list->setCurrentItem(again);
}

void ViewerReading::setSort(int column, Qt::SortOrder order) {
  // Other columns are ignored, so sorting is only by title or by the date sort column.
  if (column != frmViewFeed::ColTitle && column != frmViewFeed::ColDateSort) return;
  viewer_.sortColumn_ = column;
  viewer_.sortOrder_ = order;
  viewer_.applySort();
}

// Space scrolls the preview one page until its end. After that, or with no row selected, it moves
// to the next unread item, possibly in another feed.
void ViewerReading::pageOrNext() {
  QScrollBar* bar = viewer_.ucPreview()->verticalScrollBar();
  if (viewer_.selectedRow() && bar->value() < bar->maximum()) {
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    return;
  }
  selectNextUnread(true);
}

void ViewerReading::applyFilter() {
  QTreeWidget* list = viewer_.lstItems();
  const QueryParse parsed = QueryParser::parse(filter_->text());
  // When the query fails to parse, the rows keep their last visibility and only the error label
  // changes.
  if (!parsed.ok()) {
    // A typo is not "nothing found": the rows stay and the box says why.
    filterError_->setText(
        parsed.error->message([this](const QString& key) { return context_.languages.getMessages(key); }));
    filterError_->show();
    return;
  }
  filterError_->hide();
  if (parsed.query.isEmpty()) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) list->topLevelItem(i)->setHidden(false);
    return;
  }
  QueryScope scope;
  if (viewer_.showsQuery()) {
    // The rows come from many feeds: each keeps its own in the key.
    scope.feeds = host_.queryFeeds();
  } else {
    // In a single-feed view the index is refreshed for this feed before it is searched.
    context_.itemIndex.refresh(viewer_.FeedID());
    scope.feedId = viewer_.FeedID();
    scope.feeds = {{viewer_.FeedID(), viewer_.FeedCaption(), {}}};
  }
  const bool keyedByFeed = viewer_.showsQuery();
  QSet<QString> matching;
  for (const ItemHit& hit : context_.itemIndex.find(parsed.query.typing(), scope)) {
    matching.insert(refKey(keyedByFeed ? hit.feedId : QString(), hit.itemId, hit.occurrence));
  }
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    const ItemRef ref = refOf(row);
    row->setHidden(!matching.contains(refKey(frmViewFeed::rowFeed(row), ref.id, ref.occurrence)));
  }
}

bool ViewerReading::eventFilter(QObject* watched, QEvent* event) {
  // Only the events handled here touch the window: others also arrive while
  // it is being taken apart.
  const QEvent::Type type = event->type();
  // Any other event type goes straight to QObject, without touching the viewer.
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::ContextMenu) {
    return QObject::eventFilter(watched, event);
  }
  QTreeWidget* list = list_;
  // Until wrapList has run, nothing is handled.
  if (!list) return false;
  // The Menu key and Shift+F10 open the item menu under the selected row;
  // the right button's menu comes with its release (the viewer's filter).
  const bool menuKey = type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
                       static_cast<QKeyEvent*>(event)->modifiers() == Qt::ShiftModifier;
  // Any key press on the list first selects the keyboard's unselected row, so every key command
  // below has a row to act on.
  if (watched == list && (menuKey || type == QEvent::KeyPress)) adoptCursorRow(list);
  if (watched == list && (menuKey || (type == QEvent::ContextMenu && static_cast<QContextMenuEvent*>(event)->reason() ==
                                                                         QContextMenuEvent::Keyboard))) {
    if (QTreeWidgetItem* row = viewer_.selectedRow()) {
      const QRect shown = list->visualItemRect(row);
      // The menu opens 16 pixels in from the row's left edge, just below the row. The key is
      // consumed even when no row is selected.
      host_.popupItemMenu(list->viewport()->mapToGlobal(QPoint(shown.left() + 16, shown.bottom())));
    }
    return true;
  }
  // A mouse context menu is left to the viewer.
  if (type == QEvent::ContextMenu) return false;
  if (watched == viewport_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    // A double click on the star cell is consumed too, but only the press toggles the star. A
    // press below the last row gives a null row, which toggleStar ignores.
    if (mouse->button() == Qt::LeftButton && list->columnAt(at.x()) == frmViewFeed::ColStar) {
      if (event->type() == QEvent::MouseButtonPress) toggleStar(list->itemAt(at));
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == filter_) {
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      viewer_.lstItems()->setFocus();
      // Moving into the list with nothing selected also picks the first unread row.
      if (!viewer_.selectedRow()) selectFirstUnread();
      return true;
    }
    return false;
  }
  if (watched != list) return false;
  // The keys the host gives these commands (the user may have chosen them).
  const QString command = host_.listCommandFor(QKeySequence(key->keyCombination()));
  if (command == QLatin1String("next")) {
    selectNextUnread(true);
    return true;
  }
  if (command == QLatin1String("star")) {
    toggleStar(viewer_.selectedRow());
    return true;
  }
  if (command == QLatin1String("labels")) {
    host_.editSelectedLabels();
    return true;
  }
  if (command == QLatin1String("unread")) {
    markSelectedUnread();
    return true;
  }
  if (command == QLatin1String("delete")) {
    if (viewer_.selectedRow()) host_.deleteSelectedItem();
    return true;
  }
  // With Ctrl or Alt held, Return, Enter and Space are left to the list.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: viewer_.ShowItemPreview(); return true;
    case Qt::Key_Space: pageOrNext(); return true;
    default: break;
  }
  return false;
}

}  // namespace tidewell
