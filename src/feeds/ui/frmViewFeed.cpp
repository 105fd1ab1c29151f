/*
 * A window that lists one feed's stored items, or the hits of a saved query across many feeds,
 * above a preview pane. On first show a single-shot timer starts LoadFeedData. It reads the store
 * either on the StoreReader's thread (storedItemsRead continues) or at once (LoadStoredItems,
 * LoadQueryItems), then checkAfterLoad may start a ViewerCheck whose result reaches onChecked,
 * AddNewItemsToList and endLoad. The loading_ and stillExecuting_ flags are shared across these
 * steps: the first refuses a second load, and the second refuses a close. Selecting a row fills a
 * preview page through pageOfRow, and the read mark is queued on the store after any earlier
 * writes; ViewerReading and ViewerItemCommands add the reading keys and the menu's commands.
 */
#include "feeds/ui/frmViewFeed.h"

#include "app/AppContext.h"
#include "core/DeferredMessages.h"
#include "core/Utilities.h"
#include "core/ui/Platform.h"
#include "feeds/FeedFetch.h"
#include "feeds/FeedOptions.h"
#include "feeds/FeedParser.h"
#include "feeds/ItemIndex.h"
#include "feeds/ItemTitle.h"
#include "feeds/StoreReader.h"
#include "feeds/ViewerCheck.h"
#include "feeds/ui/ItemRow.h"
#include "feeds/ui/LinkOpener.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/PreviewPage.h"
#include "feeds/ui/ViewerHost.h"
#include "feeds/ui/ViewerItemCommands.h"
#include "feeds/ui/ViewerReading.h"
#include "l10n/ui/WindowLocalizer.h"
#include "query/QueryParser.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tidewell {

frmViewFeed::frmViewFeed(AppContext& context, Platform& platform, ViewerHost& host, const FeedRecord& feed,
                         QWidget* parent)
    : QWidget(parent),
      context_(context),
      platform_(platform),
      host_(host),
      feedId_(feed.id),
      feedUrl_(feed.url),
      feedCaption_(ItemTitle::plain(feed.name)),
      feedType_(feedTypeCode(feed.type)) {
  setObjectName(QStringLiteral("frmViewFeed"));
  // The window is deleted when it closes, so every step that lets events run (processEvents, the
  // offline question) checks a QPointer to itself afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  unreadIcon_ = QIcon(QStringLiteral(":/icons/unread.png"));
  readIcon_ = QIcon(QStringLiteral(":/icons/read.png"));

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("lstItems"));
  // Title, Published, a hidden date_sort key, an unlabelled star cell, and a Feed column that is
  // shown only for a query.
  list_->setColumnCount(5);
  list_->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Published On"), QStringLiteral("date_sort"),
                          QString(), QStringLiteral("Feed")});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAlternatingRowColors(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setIconSize(QSize(16, 16));
  // Sorting by Published really sorts on this hidden key; sortByHeader maps the click and
  // applySort moves the indicator back.
  list_->setColumnHidden(ColDateSort, true);
  list_->setColumnHidden(ColFeed, true);
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(true);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(ColTitle, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(ColPublished, QHeaderView::Interactive);
  list_->header()->resizeSection(ColPublished, 210);
  list_->header()->setSectionResizeMode(ColStar, QHeaderView::Fixed);
  list_->header()->resizeSection(ColStar, 28);
  list_->setContextMenuPolicy(Qt::NoContextMenu);
  // Right-button releases on the list are caught in eventFilter before the list handles them.
  list_->viewport()->installEventFilter(this);
  // Unread rows show their title and date in this bold copy of the list's font; setRowRead
  // switches between the two fonts.
  boldFont_ = list_->font();
  boldFont_.setBold(true);

  preview_ = new PreviewBrowser(this);
  preview_->setNetwork(platform_.network());
  // A link in the text is followed to a web page or, when it is a mail
  // link, to the mail program.
  connect(preview_, &PreviewBrowser::linkHovered, this, &frmViewFeed::linkHovered);
  preview_->setLinkHandler([this](const QUrl& url) {
    LinkOpener(platform_, context_.messages, context_.languages).open(url, LinkPolicy::Use::Mail);
  });

  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName(QStringLiteral("picSplitter"));
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(6);
  // Created before the list is wrapped, because wrapList puts ViewerReading's filter box above the
  // list and the tab order starts at that box.
  reading_ = new ViewerReading(*this, context_, host_);
  commands_ = std::make_unique<ViewerItemCommands>(*this, context_, platform_, host_);
  splitter_->addWidget(reading_->wrapList(list_));
  splitter_->addWidget(preview_);
  // Of any spare height, the list gets two fifths and the preview three fifths.
  splitter_->setStretchFactor(0, 2);
  splitter_->setStretchFactor(1, 3);
  connect(splitter_, &QSplitter::splitterMoved, this, [this](int position) { keepSplitterInBand(position); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);
  // Tab goes as the eye does: the filter, the list, the item's text.
  setTabOrder(reading_->txtFilter(), list_);
  setTabOrder(list_, preview_);

  // Reads a store without blocking the window; its loaded signal carries the contents into
  // storedItemsRead.
  storeReader_ = new StoreReader(context_.checks, context_.messages, this);
  connect(storeReader_, &StoreReader::loaded, this, &frmViewFeed::storedItemsRead);

  delay_.setObjectName(QStringLiteral("tmrDelay"));
  delay_.setSingleShot(true);
  // Started only on the first show, so the first load and check run after the window has appeared
  // rather than inside the constructor.
  delay_.setInterval(kDelayMs);
  connect(&delay_, &QTimer::timeout, this, [this] { LoadFeedData(true); });

  connect(list_->header(), &QHeaderView::sectionClicked, this, &frmViewFeed::sortByHeader);
  // A click reaches lstItems_Click only when the selection did not already show that row and the
  // click was not on the star cell.
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
    // The selection already showed it; the star cell stars instead.
    if (reading_->consumeFollowed(row) || column == ColStar) return;
    lstItems_Click();
  });
  connect(preview_, &PreviewBrowser::navigationCompleted, this, [this] {
    // The temporary page file is deleted once the preview has loaded it; focus returns to the list
    // only while the window is visible.
    const QString page = context_.paths.previewTmp();
    if (QFile::exists(page)) QFile::remove(page);
    if (isVisible()) list_->setFocus();
  });
  connect(preview_, &PreviewBrowser::keyPressedInDocument, this, [this] { list_->setFocus(); });

  // Text is translated before retranslate builds the hints and accessible names; the preview then
  // starts on an empty page.
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  retranslate();
  preview_->Navigate(QStringLiteral("about:blank"));
}

frmViewFeed::~frmViewFeed() = default;

QString frmViewFeed::text(const char* key) const { return context_.languages.getMessages(QLatin1String(key)); }

QString frmViewFeed::plainCaption() const {
  // While a check's new items are unseen, the new-items mark is appended to the feed's name.
  return hasNewItems_ ? feedCaption_ + text("MSG_WND_NEWMARK") : feedCaption_;
}

// Row descriptions are rebuilt because they hold translated words. The caption is reset only when
// idle and after the first show: during a load it carries a status suffix that endLoad replaces.
void frmViewFeed::retranslate() {
  preview_->setPlaceholderText(text("MSG_WND_PLACEHOLDER"));
  list_->setAccessibleName(text("MSG_ACC_ITEMS"));
  preview_->setAccessibleName(text("MSG_ACC_PREVIEW"));
  list_->headerItem()->setData(ColStar, Qt::AccessibleTextRole, text("MSG_IDX_STARRED"));
  if (reading_) reading_->retranslate();
  for (int i = 0; i < list_->topLevelItemCount(); ++i) describeRow(list_->topLevelItem(i));
  if (!loading_ && shownOnce_) setCaption(plainCaption());
}

QString frmViewFeed::itemStorePath() const { return context_.paths.itemStore(feedId_); }

QString frmViewFeed::rowFeed(const QTreeWidgetItem* row) {
  // Static: the row's feed id, which is empty for rows of the window's own feed and for a null
  // row.
  return row ? row->data(ColTitle, FeedRole).toString() : QString();
}

QString frmViewFeed::feedOf(const QTreeWidgetItem* row) const {
  const QString own = rowFeed(row);
  // An empty FeedRole means the row belongs to this window's feed.
  return own.isEmpty() ? feedId_ : own;
}

QString frmViewFeed::storePathOf(const QTreeWidgetItem* row) const { return context_.paths.itemStore(feedOf(row)); }

void frmViewFeed::setQuery(const QString& query) {
  query_ = query;
  // A query window never fetches: checkAfterLoad ends the load at once for it.
  checkForNewItems_ = false;
  list_->setColumnHidden(ColFeed, query_.isEmpty());
  if (!query_.isEmpty()) {
    // The feed goes between the title and the date, as wide as a name needs.
    list_->header()->moveSection(list_->header()->visualIndex(ColFeed), ColPublished);
    list_->header()->setSectionResizeMode(ColFeed, QHeaderView::Interactive);
    list_->header()->resizeSection(ColFeed, 160);
  }
}

void frmViewFeed::setFeed(const FeedRecord& feed) {
  // Switches the window to another record. The caption follows through setFeedCaption, and the
  // list is not reloaded here.
  feedId_ = feed.id;
  feedUrl_ = feed.url;
  feedType_ = feedTypeCode(feed.type);
  setFeedCaption(feed.name);
}

void frmViewFeed::setFeedCaption(const QString& caption) {
  // The tab, the window list and the mail's subject show the name as text.
  feedCaption_ = ItemTitle::plain(caption);
  // During a load the caption is left alone; endLoad sets the final one.
  if (!loading_) setCaption(hasNewItems_ ? feedCaption_ + text("MSG_WND_NEWMARK") : feedCaption_);
}

void frmViewFeed::setCaption(const QString& caption) {
  setWindowTitle(caption);
  emit captionChanged(caption);
  // The window title, the captionChanged listeners and the host's tabs all show the same text.
  host_.refreshTabs();
}

void frmViewFeed::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows, after hiding, neither reset the caption nor load again.
  if (!shownOnce_) {
    shownOnce_ = true;
    setCaption(feedCaption_);
    delay_.start();
  }
}

void frmViewFeed::closeEvent(QCloseEvent* event) {
  // While the list is being read or the feed checked, an ordinary close is refused with a busy
  // message; forceClose sets forced_ to get past this.
  if (stillExecuting_ && !forced_) {
    context_.messages.showMessage(context_.languages.getMessages(QStringLiteral("MSG_BUSY")), QString(),
                                  MessageIcon::Exclamation);
    event->ignore();
    return;
  }
  delay_.stop();
  // Closed while checking only when forced: the check goes with the window.
  if (check_ != nullptr) check_->abort();
  event->accept();
}

void frmViewFeed::forceClose() {
  forced_ = true;
  close();
}

void frmViewFeed::LoadFeedData(bool loadStored) {
  // A load already under way finishes first; a second one would download the
  // same feed again beside the first.
  if (loading_) return;
  // processEvents below lets the loading caption paint, but it can also let the window be closed
  // and deleted; self becomes null then.
  QPointer<frmViewFeed> self(this);
  loading_ = true;
  if (loadStored) {
    setCaption(feedCaption_ + text("MSG_WND_LOADING"));
    QCoreApplication::processEvents();
    if (!self) return;
    // A feed's store is read on the reader's thread; the rest of the load follows it.
    if (!showsQuery() && QFile::exists(itemStorePath())) {
      // The list is emptied now and filled in storedItemsRead. loading_ stays set, so that slot
      // goes on to checkAfterLoad.
      stillExecuting_ = true;
      list_->clear();
      idCounts_.clear();
      storeReader_->read(itemStorePath());
      return;
    }
    // A query, or a feed with no store file yet, is listed at once on this thread.
    LoadStoredItems();
  }
  checkAfterLoad();
}

void frmViewFeed::storedItemsRead(const StoreContents& contents) {
  // A failed read leaves stored empty: the list stays cleared and ViewerReading's afterLoad is
  // skipped, but the check still follows.
  ownPictures_ = contents.remotePictures;
  if (contents.stored) showStoredItems(*contents.stored);
  stillExecuting_ = false;
  if (contents.stored) reading_->afterLoad();
  if (loading_) checkAfterLoad();
}

void frmViewFeed::checkAfterLoad() {
  QPointer<frmViewFeed> self(this);
  // An account's feed is brought by its sync, never fetched from its address.
  if (!checkForNewItems_ || showsQuery() || context_.readingJournal->records(feedId_)) return endLoad(feedCaption_);

  // The check object is built once and reused by every later load, so its signals are connected
  // only once.
  if (check_ == nullptr) {
    const auto connected = [this] { return platform_.isConnected(); };
    check_ = new ViewerCheck(context_.checks, connected, context_.messages, context_.identity.programName, this);
    connect(check_, &ViewerCheck::executingChanged, this, [this](bool executing) { stillExecuting_ = executing; });
    connect(check_, &ViewerCheck::parsing, this, [this] { setCaption(feedCaption_ + text("MSG_WND_PARSING")); });
    connect(check_, &ViewerCheck::finished, this, &frmViewFeed::onChecked);
  }
  // Retention settings are read again before each check, so a change made since the last check
  // applies to this one.
  context_.settings.LoadRetentionSettings();
  FeedCheckRequest request;
  request.url = feedUrl_;
  request.type = tidewell::feedTypeFromCode(feedType_);
  request.storePath = itemStorePath();
  request.retention = RetentionPolicy{context_.settings.retentionKeep, context_.settings.retentionDays,
                                      context_.settings.retentionIncludeUnread};
  request.timeoutMs = fetchTimeoutMs;
  request.lockWaitMs = storeLockWaitMs;
  request.debugXmlPath = context_.paths.debugXml();
  request.rules = context_.rules.hookFor(feedId_);
  // When the check does not start, the load ends with the bare caption and no new-items mark.
  if (!check_->start(request)) return endLoad(feedCaption_);
  // The offline question may have closed the window meanwhile.
  if (!self) return;
  setCaption(feedCaption_ + text("MSG_WND_CHECKING"));
}

void frmViewFeed::onChecked(const FeedCheckResult& result) {
  stillExecuting_ = false;
  // Listeners hear every result, including cancelled ones, before the window decides what to show.
  emit checked(feedId_, result);
  // A download that was cancelled or already reported has had its one
  // message, and what an earlier check left stays as it was.
  if (!result.answered()) return endLoad(plainCaption());
  if (result.parsed()) {
    setCaption(feedCaption_ + text("MSG_WND_UPDATING"));
    if (result.stored()) {
      AddNewItemsToList(result.merge);
    } else if (result.parsedCount > 0) {
      hasNewItems_ = false;
    }
  }
  endLoad(plainCaption());
}

void frmViewFeed::endLoad(const QString& caption) {
  // Clears the guard that LoadFeedData checks, then tells listeners the check is over.
  loading_ = false;
  setCaption(caption);
  emit checkFinished();
}

void frmViewFeed::reloadOptions() {
  // Read with the list, not with every item shown; the feed dialog asks
  // again when it changed them.
  ownPictures_ = FeedOptions(itemStorePath()).remotePictures();
}

// Runs on the window's thread. A missing store file or a failed load returns with the list
// cleared; afterLoad runs only after a successful fill.
void frmViewFeed::LoadStoredItems() {
  if (showsQuery()) return LoadQueryItems();
  stillExecuting_ = true;
  reloadOptions();
  list_->clear();
  idCounts_.clear();
  const ItemStore store(itemStorePath());
  if (!QFile::exists(store.path())) {
    stillExecuting_ = false;
    return;
  }
  const std::optional<StoredItems> stored = store.LoadStoredItems(context_.messages);
  if (!stored) {
    stillExecuting_ = false;
    return;
  }
  showStoredItems(*stored);
  stillExecuting_ = false;
  reading_->afterLoad();
}

void frmViewFeed::showStoredItems(const StoredItems& stored) {
  list_->clear();
  idCounts_.clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(stored.items.size()));
  for (const StoredItem& item : stored.items) {
    // For each id, idCounts_ keeps one more than the highest occurrence stored, hidden items
    // included. Stored "a"#0 and "a"#1 give 2, so a new "a" from the next check is numbered 2.
    idCounts_[item.id] = qMax(idCounts_.value(item.id), item.occurrence + 1);
    if (item.hidden) continue;  // a rule took it away; the store keeps it so it never comes back as new
    ItemRow* row = ItemRow::fromStored(item);
    // A nonzero status is read.
    setRowRead(row, item.status.toInt() != 0);
    reading_->decorate(row);
    rows.append(row);
  }
  // Newest stored last: listed first, so items of one date keep the feed's
  // order through the (stable) sort by date.
  std::reverse(rows.begin(), rows.end());
  list_->addTopLevelItems(rows);
  applySort();
  // The view starts at the top row of the sorted list.
  if (list_->topLevelItemCount() > 0) list_->scrollToItem(list_->topLevelItem(0));
}

void frmViewFeed::LoadQueryItems() {
  list_->clear();
  idCounts_.clear();
  // A query that does not parse lists nothing; the message uses the window's caption as its title.
  const QueryParse parsed = QueryParser::parse(query_);
  if (!parsed.ok()) {
    // A smart feed saved by an older or a hand-edited file: say what is wrong with it.
    context_.messages.showMessage(
        parsed.error->message([this](const QString& key) { return context_.languages.getMessages(key); }), feedCaption_,
        MessageIcon::Exclamation);
    return;
  }
  QueryScope scope;
  scope.feeds = host_.queryFeeds();
  QHash<QString, QString> names;
  QList<QTreeWidgetItem*> rows;
  for (const ItemHit& hit : context_.itemIndex.find(parsed.query, scope)) {
    ItemRow* row = ItemRow::fromHit(hit, text("MSG_WND_NODATE"));
    auto name = names.find(hit.feedId);
    // Each feed's plain name is asked from the host once per load and reused for all of that
    // feed's hits.
    if (name == names.end()) name = names.insert(hit.feedId, ItemTitle::plain(host_.feedName(hit.feedId)));
    row->setText(ColFeed, *name);
    setRowRead(row, !hit.unread);
    reading_->decorate(row);
    rows.append(row);
  }
  list_->addTopLevelItems(rows);
  applySort();
  if (list_->topLevelItemCount() > 0) list_->scrollToItem(list_->topLevelItem(0));
  reading_->afterLoad();
}

void frmViewFeed::AddNewItemsToList(const MergeResult& merged) {
  hasNewItems_ = false;
  if (merged.removed > 0) {
    // The feed's limits took older rows out of the store: list what it holds now.
    sortColumn_ = ColDateSort;
    sortOrder_ = Qt::DescendingOrder;
    LoadStoredItems();
    hasNewItems_ = merged.added > 0;
    if (merged.added > 0) emit itemsChanged(feedId_);
    return;
  }
  QList<QTreeWidgetItem*> rows;
  for (size_t i = 0; i < merged.addedItems.size(); ++i) {
    const FeedItem& item = merged.addedItems[i];
    // What the rules gave the item as it was stored.
    const ItemMarks marks = i < merged.decisions.size() ? merged.decisions[i].marks : ItemMarks();
    const int occurrence = idCounts_.value(item.id);
    // Hidden items are counted too, so the numbering matches the occurrences the store gave.
    idCounts_[item.id] = occurrence + 1;
    if (marks.hidden) continue;
    ItemRow* row = ItemRow::fromNew(item, occurrence, text("MSG_WND_NODATE"));
    row->setData(ColTitle, StarRole, marks.starred);
    row->setData(ColTitle, LabelsRole, marks.labels);
    setRowRead(row, marks.read);
    reading_->decorate(row);
    // Prepending reverses the order of arrival before the rows go to the top; the date sort below
    // then sets their final place.
    rows.prepend(row);
  }
  list_->insertTopLevelItems(0, rows);
  if (merged.added > 0) {
    hasNewItems_ = true;
    emit itemsChanged(feedId_);
  }
  // After new items arrive, the list is sorted newest first, whatever sort the user had chosen.
  sortColumn_ = ColDateSort;
  sortOrder_ = Qt::DescendingOrder;
  applySort();
}

void frmViewFeed::applySort() {
  list_->sortItems(sortColumn_, sortOrder_);
  // A sort on the hidden date key shows its indicator on Published.
  list_->header()->setSortIndicator(sortColumn_ == ColDateSort ? ColPublished : sortColumn_, sortOrder_);
}

void frmViewFeed::sortByHeader(int column) {
  // Only Title, Feed and Published change the column. Every click flips the order, so Title
  // ascending followed by a click on the star cell gives Title descending.
  if (column == ColTitle || column == ColFeed) {
    sortColumn_ = column;
  } else if (column == ColPublished) {
    sortColumn_ = ColDateSort;
  }
  sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  applySort();
}

void frmViewFeed::setRowRead(QTreeWidgetItem* row, bool read) {
  // UnreadRole is what ShowItemPreview, the unread navigation and describeRow read back.
  row->setData(ColTitle, UnreadRole, !read);
  row->setIcon(ColTitle, read ? readIcon_ : unreadIcon_);
  const QFont font = read ? list_->font() : boldFont_;
  row->setFont(ColTitle, font);
  row->setFont(ColPublished, font);
  describeRow(row);
}

void frmViewFeed::describeRow(QTreeWidgetItem* row) const {
  const bool starred = row->data(ColTitle, StarRole).toBool();
  const QString date = row->text(ColPublished).isEmpty() ? text("MSG_WND_NODATE") : row->text(ColPublished);
  // The spoken description is the read state, then "starred" and "enclosure" when they apply, then
  // the feed's name and the date, joined by commas.
  QStringList words{text(row->data(ColTitle, UnreadRole).toBool() ? "MSG_ACC_UNREAD" : "MSG_ACC_READ")};
  if (starred) words << text("MSG_ACC_STARRED").toLower();
  if (!row->data(ColTitle, MediaRole).toString().isEmpty()) words << text("MSG_ACC_ENCLOSURE").toLower();
  words << (showsQuery() ? row->text(ColFeed) : feedCaption_) << date;
  row->setData(ColTitle, Qt::AccessibleDescriptionRole, words.join(QStringLiteral(", ")));
  row->setData(ColPublished, Qt::AccessibleTextRole, date);
  row->setData(ColStar, Qt::AccessibleTextRole, text(starred ? "MSG_ACC_STARRED" : "MSG_ACC_NOTSTARRED"));
}

QTreeWidgetItem* frmViewFeed::selectedRow() const {
  // The list allows single selection, so this row or null is the whole selection.
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

void frmViewFeed::lstItems_Click() {
  // An empty list or a missing selection does nothing; otherwise sending by mail is enabled and
  // the item is shown.
  if (list_->topLevelItemCount() == 0 || !selectedRow()) return;
  host_.enableSendByEmail();
  ShowItemPreview();
}

bool frmViewFeed::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      // Selected for the menu, not shown (and so not marked read).
      if (QTreeWidgetItem* row = list_->itemAt(mouse->position().toPoint())) {
        // Signals are blocked so that the selection-following in ViewerReading does not show the
        // row and mark it read.
        const QSignalBlocker quiet(list_);
        list_->setCurrentItem(row);
      }
      // The menu opens only over a selected row; the release is consumed either way, so the list
      // never sees it.
      if (list_->topLevelItemCount() > 0 && selectedRow()) host_.popupItemMenu(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Builds the preview HTML for a row. It checks the template file, reads it, then fetches the
// item's details into info from the row's own store. Each failure shows a message and returns
// nothing.
std::optional<QString> frmViewFeed::pageOfRow(QTreeWidgetItem* row, FeedItem& info, const PageColours* colours) {
  const QString templatePath = context_.paths.viewTpl();
  if (!util::FileExists(templatePath)) {
    context_.messages.showMessage(QStringLiteral("Required Preview object file is missing or hidden. Please "
                                                 "reinstall application to resolve this issue."),
                                  QStringLiteral("Error!"), MessageIcon::Exclamation);
    return std::nullopt;
  }
  const QString templateText = util::ReadTextFile(templatePath);
  if (util::IsBlank(templateText)) {
    context_.messages.showMessage(
        QStringLiteral("Invalid Item Preview object data. Either file is damaged or replaced by another file. Please "
                       "reinstall the Application to resolve this issue."),
        QStringLiteral("Invalid Preview data object!"), MessageIcon::Exclamation);
    return std::nullopt;
  }
  // An item is identified by its id together with its occurrence, so repeated ids stay distinct.
  const ItemRef ref{row->data(ColTitle, IdRole).toString(), row->data(ColTitle, OccurrenceRole).toInt()};
  if (!ItemStore(storePathOf(row)).ItemOperation(ref, QStringLiteral("getinfo"), false, context_.messages, &info)) {
    context_.messages.showMessage(
        QStringLiteral("Application failed to access details for selected Feed Item. Either item is deleted or Feed "
                       "Data file is not accessible to application."),
        QStringLiteral("Failed to locate item in Feed Data File!"), MessageIcon::Exclamation);
    return std::nullopt;
  }
  // The shipped template's own words, in the current language.
  QString localized = templateText;
  localized.replace(QStringLiteral(">Open original<"),
                    QLatin1Char('>') + text("MSG_WND_OPENORIGINAL") + QLatin1Char('<'));
  localized.replace(QStringLiteral(">Shown by "), QLatin1Char('>') + text("MSG_WND_SHOWNBY"));
  const PageWords words{.cutNote = context_.languages.getMessages(QStringLiteral("MSG_SEC_CUT")),
                        .play = text("MSG_WND_PLAY")};
  return PreviewPage::fill(localized, info, context_.identity.programName, words, colours ? *colours : PageColours(),
                           remotePictures(row));
}

bool frmViewFeed::remotePictures(const QTreeWidgetItem* row) const {
  // The feed's own choice, else the application's. A row of another feed
  // than the window's asks its own feed.
  const std::optional<bool> own =
      !rowFeed(row).isEmpty() ? FeedOptions(storePathOf(row)).remotePictures() : ownPictures_;
  return own.value_or(context_.settings.remotePictures != 0);
}

void frmViewFeed::ShowItemPreview() {
  QTreeWidgetItem* row = selectedRow();
  if (!row) return;
  // Read before setRowRead below, so the store write happens only for items that were unread.
  const bool unread = row->data(ColTitle, UnreadRole).toBool();
  const ItemRef ref{row->data(ColTitle, IdRole).toString(), row->data(ColTitle, OccurrenceRole).toInt()};
  FeedItem info;
  // The page's colours follow the preview's current palette.
  const PageColours colours = PageColours::fromPalette(preview_->palette());
  const std::optional<QString> page = pageOfRow(row, info, &colours);
  if (!page) return;
  currentItem_ = info;
  // A query's rows learn their link and enclosure from their store.
  row->setData(ColTitle, TagRole, info.link);
  row->setData(ColTitle, MediaRole, info.media);
  setRowRead(row, true);
  const QString pageFile = context_.paths.previewTmp();
  if (!util::WriteTextFile(pageFile, *page, &context_.messages)) return;
  preview_->setLinkBase(QUrl(info.link));
  preview_->setRemotePictures(remotePictures(row));
  preview_->Navigate2(pageFile);
  // The read mark is written beside the window, after every earlier change
  // of the store and before any later one.
  if (unread) {
    const ItemStore store(storePathOf(row));
    auto told = std::make_shared<DeferredMessages>();
    const QString feed = feedOf(row);
    // The journal and the store are written in the checks' store order. The first function
    // collects messages in told instead of showing them; the second replays them and tells
    // listeners the feed changed.
    context_.checks.runOnStore(
        store.path(), this,
        [journal = context_.readingJournal.get(), feed, store, ref, told] {
          // Queued for the account's server first (nothing for a local feed).
          if (!journal->recordOrTell(feed, {{ref, ReadingJournal::Change::Read}}, *told)) return;
          store.ItemOperation(ref, QStringLiteral("read"), false, *told);
        },
        [this, told, feed] {
          told->replayTo(context_.messages);
          emit itemsChanged(feed);
        });
  }
}

// Each menu action is carried out by the item commands object.
void frmViewFeed::HandlePopupMenu(const QString& action) { commands_->run(action); }

QString frmViewFeed::selectedEnclosure() const {
  const QTreeWidgetItem* row = selectedRow();
  // Empty when nothing is selected or the row has no enclosure.
  return row ? row->data(ColTitle, MediaRole).toString() : QString();
}

void frmViewFeed::keepSplitterInBand(int position) {
  const int height = splitter_->height();
  if (height > 0) {
    const double share = static_cast<double>(position) / height;
    // A handle dragged above a fifth or below four fifths of the height springs back to the last
    // accepted sizes. At a height of 500, a drop at 60 (0.12) is undone, while a drop at 200 (0.4)
    // is kept. With no accepted sizes yet, the drop stays but is not saved.
    if (share < 0.2 || share > 0.8) {
      if (!splitterSizes_.isEmpty()) splitter_->setSizes(splitterSizes_);
      return;
    }
  }
  splitterSizes_ = splitter_->sizes();
}

}  // namespace tidewell
