#pragma once

#include "feeddb/FeedRecord.h"
#include "feeds/FeedCheck.h"
#include "feeds/FeedItem.h"
#include "feeds/ItemStore.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace tidewell {

struct AppContext;
class Platform;
class PreviewBrowser;
class ViewerHost;
class ViewerReading;
class ViewerCheck;
class ViewerItemCommands;
class StoreReader;
struct StoreContents;
struct PageColours;

// The window in which one feed is read: its stored items in lstItems, a check
// of the feed URL for new ones, and the selected item's preview below.
class frmViewFeed : public QWidget {
  Q_OBJECT

 public:
  // Columns of lstItems; the third holds the date key the dates sort by; the
  // feed's name is shown only where the rows come from many feeds.
  enum Column { ColTitle = 0, ColPublished = 1, ColDateSort = 2, ColStar = 3, ColFeed = 4 };
  // Row data: the item's link (the row's tag), its stored id and its position
  // among stored items with that id, and whether it is unread; FeedRole names
  // the row's feed where the rows come from many feeds.
  enum Role { TagRole = Qt::UserRole, IdRole, OccurrenceRole, UnreadRole, MediaRole, StarRole, LabelsRole, FeedRole };
  static constexpr int kDelayMs = 400;

  frmViewFeed(AppContext& context, Platform& platform, ViewerHost& host, const FeedRecord& feed,
              QWidget* parent = nullptr);
  ~frmViewFeed() override;

  // The window shows another feed (the one already open under its address).
  void setFeed(const FeedRecord& feed);
  QString FeedID() const { return feedId_; }
  QString FeedURL() const { return feedUrl_; }
  void setFeedURL(const QString& url) { feedUrl_ = url; }
  QString FeedCaption() const { return feedCaption_; }
  void setFeedCaption(const QString& caption);
  qint16 FeedType() const { return feedType_; }
  bool CheckForNewItems() const { return checkForNewItems_; }
  void setCheckForNewItems(bool check) { checkForNewItems_ = check; }
  bool StillExecuting() const { return stillExecuting_; }
  bool HasNewItems() const { return hasNewItems_; }
  const FeedItem& currentItem() const { return currentItem_; }
  // The selected row's enclosure address; "" without one.
  QString selectedEnclosure() const;

  // Lists the stored items (when loadStored) and starts a check of the feed
  // for new ones; checkFinished() follows when the load is over (at once
  // without a check). Returns without waiting for the server.
  void LoadFeedData(bool loadStored);
  bool isLoading() const { return loading_; }
  // The window lists what a query of the search language means over every
  // feed (a smart feed, a label, the starred items) instead of one feed's
  // store; it never checks a feed, and each row reads and writes its own
  // feed's store.
  void setQuery(const QString& query);
  const QString& query() const { return query_; }
  bool showsQuery() const { return !query_.isEmpty(); }
  // The feed a row's item belongs to, and that feed's store.
  QString feedOf(const QTreeWidgetItem* row) const;
  // A row's own feed where the rows come from many feeds; "" in a feed's own window.
  static QString rowFeed(const QTreeWidgetItem* row);
  QString storePathOf(const QTreeWidgetItem* row) const;
  // "show", "del", "txt", "html", "email", "online", "play", "download";
  // anything else does nothing.
  void HandlePopupMenu(const QString& action);
  void ShowItemPreview();
  // Closes the window even while it is busy (the main window is going away).
  void forceClose();
  // Reads the feed's own choices (remote pictures) from its store again.
  void reloadOptions();
  // The texts the window sets itself (placeholder, caption marks), in the current language.
  void retranslate();

  // How long a check waits for the server (tests shorten it).
  int fetchTimeoutMs = 10000;
  // How long storing new items waits for another writer of the store (tests shorten it).
  int storeLockWaitMs = 10000;

  QTreeWidget* lstItems() const { return list_; }
  PreviewBrowser* ucPreview() const { return preview_; }
  QSplitter* picSplitter() const { return splitter_; }
  QTimer& tmrDelay() { return delay_; }
  ViewerReading& reading() { return *reading_; }
  // Where the stored items are read when the window opens (never its own thread).
  StoreReader& storeReader() { return *storeReader_; }
  QString itemStorePath() const;

  // The sort by a header click: "Title" by title, "Published On" by the date
  // key; every click flips the order.
  void sortByHeader(int column);
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

 signals:
  // Every caption change (the tab follows).
  void captionChanged(const QString& caption);
  // The address of the preview's link under the pointer; empty when none.
  void linkHovered(const QString& address);
  // The window wrote to the feed's store: a read mark, new items, a delete, a star.
  void itemsChanged(const QString& feedId);
  // A load started by LoadFeedData is over (its messages shown).
  void checkFinished();
  // A check of the feed came back (before checkFinished), whatever it found.
  void checked(const QString& feedId, const tidewell::FeedCheckResult& result);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void setCaption(const QString& caption);
  QString text(const char* key) const;
  // The feed's caption with its " [new]" mark when the last check added items.
  QString plainCaption() const;
  void LoadStoredItems();
  // The rows of a store's items (the list cleared first).
  void showStoredItems(const StoredItems& stored);
  // A load's stored items came from the reader: they show, then the check starts.
  void storedItemsRead(const StoreContents& contents);
  // The part of a load after the stored items: the check of the feed, or the load's end.
  void checkAfterLoad();
  void LoadQueryItems();
  void onChecked(const FeedCheckResult& result);
  void endLoad(const QString& caption);
  void AddNewItemsToList(const MergeResult& merged);
  void applySort();
  void setRowRead(QTreeWidgetItem* row, bool read);
  // What a screen reader says of a row beside its title: read or unread,
  // starred, the feed and the date; the star and date cells get words too.
  void describeRow(QTreeWidgetItem* row) const;
  QTreeWidgetItem* selectedRow() const;
  // The preview page of a row (view.tpl filled in, nothing marked read); the
  // preview's error boxes and nullopt when it cannot be made.
  // An export's page is light whatever the window; the preview's takes the
  // window's colours (colours given).
  std::optional<QString> pageOfRow(QTreeWidgetItem* row, FeedItem& info, const PageColours* colours = nullptr);
  // Whether this feed's pictures come from the network ("Load remote pictures").
  bool remotePictures(const QTreeWidgetItem* row) const;
  void lstItems_Click();
  void keepSplitterInBand(int position);
  bool eventFilter(QObject* watched, QEvent* event) override;
  friend class ViewerReading;
  friend class ViewerItemCommands;

  AppContext& context_;
  Platform& platform_;
  ViewerHost& host_;
  QTreeWidget* list_;
  PreviewBrowser* preview_;
  QSplitter* splitter_;
  ViewerReading* reading_;
  std::unique_ptr<ViewerItemCommands> commands_;
  ViewerCheck* check_ = nullptr;
  StoreReader* storeReader_;
  QTimer delay_;
  QIcon unreadIcon_;
  QIcon readIcon_;
  QFont boldFont_;
  QList<int> splitterSizes_;

  QString feedId_;
  QString feedUrl_;
  QString feedCaption_;
  QString query_;
  qint16 feedType_ = 0;
  bool checkForNewItems_ = false;
  std::optional<bool> ownPictures_;  // the feed's own remote pictures choice
  bool stillExecuting_ = false;
  bool hasNewItems_ = false;
  bool loading_ = false;
  bool forced_ = false;
  bool shownOnce_ = false;
  FeedItem currentItem_;
  // How many stored items carry each id, so a new row knows its position.
  QHash<QString, int> idCounts_;
  int sortColumn_ = ColDateSort;
  Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
};

}  // namespace tidewell
