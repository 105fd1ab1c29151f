#pragma once

#include "feeds/ItemStore.h"

#include <QObject>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tidewell {

struct AppContext;
class ViewerHost;
class frmViewFeed;

// What a viewer adds for everyday reading, kept beside the window: the
// filter box above the list, the star column, mark all read and mark as
// unread, the preview following the selection, and the list's keys (Enter
// shows, Space pages the preview and then goes on to the next unread item,
// N goes there at once, S stars, U marks unread, Delete deletes).
class ViewerReading : public QObject {
  Q_OBJECT

 public:
  ViewerReading(frmViewFeed& viewer, AppContext& context, ViewerHost& host);

  // The list with the filter box above it, for the window's layout.
  // The filter's hint in the current language.
  void retranslate();
  QWidget* wrapList(QTreeWidget* list);
  QLineEdit* txtFilter() const { return filter_; }
  // Says what is wrong with a filter that is not a query (hidden otherwise).
  QLabel* lblFilterError() const { return filterError_; }

  // A row's star cell from its StarRole.
  void decorate(QTreeWidgetItem* row) const;
  // After the list was filled: the filter applies again, a pending "first
  // unread" is selected.
  void afterLoad();

  void toggleStar(QTreeWidgetItem* row);
  // The row's item gets exactly these labels (case ignored when compared).
  void setLabels(QTreeWidgetItem* row, const QStringList& labels);
  static QStringList labelsOf(const QTreeWidgetItem* row);
  void markAllRead();
  // Shows every row read (the store was marked by someone else).
  void showAllRead();
  void markSelectedUnread();
  // The next unread row below the selection (or from the top); false when
  // there is none. With acrossFeeds the host is asked for the next feed.
  bool selectNextUnread(bool acrossFeeds);
  bool selectFirstUnread();
  // Selects the first unread row once the list has been filled.
  void selectFirstUnreadAfterLoad() { firstUnreadPending_ = true; }
  bool selectItem(const ItemRef& item);
  // Selects that item once the list has been filled (a search result).
  void selectItemAfterLoad(const ItemRef& item) { itemPending_ = item; }
  // Lists the store again (new items stored by an update), keeping the selection.
  void reloadStored();
  // The sort a user chose last time (a column of the list and its order).
  void setSort(int column, Qt::SortOrder order);
  // Space: one page further down the preview, or the next unread item.
  void pageOrNext();
  // Shows only the rows the filter's query (the search language) matches; a
  // text that is not a query leaves the list as it was and says why.
  void applyFilter();

  // True (once) when the row was just shown by the selection following: the
  // click that selected it does not show it again.
  bool consumeFollowed(const QTreeWidgetItem* row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void adoptCursorRow(QTreeWidget* list);
  void followSelection(QTreeWidgetItem* current);
  void changed(const QString& feedId);
  // Writes a change to a feed's store through the check queue; undo
  // follows when the store refused it.
  void writeLater(const QString& feedId, std::function<bool(const ItemStore&, UserMessages&)> change,
                  std::function<void()> undo);
  // Mark all read where the rows come from many feeds: the listed rows only.
  void markListedRead();
  // The row of an item; feed is the row's FeedRole ("" in a feed's own window).
  QTreeWidgetItem* rowOf(const QString& feed, const ItemRef& ref) const;
  QTreeWidgetItem* nextUnreadFrom(QTreeWidgetItem* start, bool includeStart) const;

  frmViewFeed& viewer_;
  AppContext& context_;
  ViewerHost& host_;
  QLineEdit* filter_ = nullptr;
  QLabel* filterError_ = nullptr;
  QPointer<QTreeWidget> list_;
  QPointer<QWidget> viewport_;
  const QTreeWidgetItem* followed_ = nullptr;
  bool firstUnreadPending_ = false;
  bool reloadPending_ = false;
  std::optional<ItemRef> itemPending_;
};

}  // namespace tidewell
