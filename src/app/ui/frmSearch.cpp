/*
 * Builds the search window: a query line, a starred-only box, an error label and a three-column
 * result list filled from the item index. Typing restarts a single-shot timer, so runSearch runs
 * kSettleMs after the last key; toggling the box, or Down, Return or Enter in the line, runs it at
 * once. runSearch parses the text, keeps the old rows on a parse error, and otherwise rebuilds the
 * rows, each carrying feed id, item id and occurrence in custom data roles. refreshMarks repeats
 * the same query to update the bold and star marks of those rows, and openRow turns a row's three
 * values into openItem.
 */
#include "app/ui/frmSearch.h"

#include "app/AppContext.h"
#include "core/ui/StarIcon.h"
#include "feeds/ItemIndex.h"
#include "query/QueryParser.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tidewell {

namespace {

// Custom roles on column 0 of each row; IdRole and OccurrenceRole follow FeedRole as UserRole+1
// and +2. Together the three identify an item for openRow and refreshMarks.
enum Role { FeedRole = Qt::UserRole, IdRole, OccurrenceRole };

// "20260103080000" as the viewer shows dates: 03 Jan 2026 08:00:00, the
// month in the language's own words.
QString shownDate(const QString& key) {
  // The key is read as four digits of year, then two each of month, day, hour, minute and second;
  // a shorter key gives an empty cell rather than a partial date.
  if (key.size() < 14) return {};
  const int month = key.mid(4, 2).toInt();
  // A month outside 1..12 has no name to show, so such a key also gives an empty cell.
  if (month < 1 || month > 12) return {};
  return key.mid(6, 2) + QLatin1Char(' ') + QLocale().monthName(month, QLocale::ShortFormat) + QLatin1Char(' ') +
         key.left(4) + QLatin1Char(' ') + key.mid(8, 2) + QLatin1Char(':') + key.mid(10, 2) + QLatin1Char(':') +
         key.mid(12, 2);
}

}  // namespace

// An empty feedName makes runSearch show the raw feed id. With WA_DeleteOnClose, closing the
// window (Escape included) destroys it, so no pointer to it may be kept past close.
frmSearch::frmSearch(AppContext& context, std::function<QString(const QString&)> feedName, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), feedName_(std::move(feedName)) {
  setObjectName(QStringLiteral("frmSearch"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(context_.languages.getMessages(QStringLiteral("MSG_IDX_SEARCH")));
  resize(760, 480);

  words_ = new QLineEdit(this);
  words_->setObjectName(QStringLiteral("txtSearch"));
  words_->setClearButtonEnabled(true);
  words_->setPlaceholderText(context_.languages.getMessages(QStringLiteral("MSG_IDX_SEARCHHINT")));
  words_->setAccessibleName(words_->placeholderText());
  starred_ = new QCheckBox(context_.languages.getMessages(QStringLiteral("MSG_IDX_STARRED")), this);
  starred_->setObjectName(QStringLiteral("chkStarred"));
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("lblQueryError"));
  error_->setWordWrap(true);
  error_->hide();
  results_ = new QTreeWidget(this);
  results_->setObjectName(QStringLiteral("lstResults"));
  results_->setAccessibleName(context_.languages.getMessages(QStringLiteral("MSG_ACC_RESULTS")));
  results_->setColumnCount(3);
  const clsLanguages& l = context_.languages;
  results_->setHeaderLabels({l.getMessages(QStringLiteral("MSG_IDX_COLFEED")),
                             l.getMessages(QStringLiteral("MSG_IDX_COLTITLE")),
                             l.getMessages(QStringLiteral("MSG_IDX_COLDATE"))});
  results_->setRootIsDecorated(false);
  results_->setUniformRowHeights(true);
  results_->setAlternatingRowColors(true);
  results_->setAllColumnsShowFocus(true);
  results_->header()->setStretchLastSection(false);
  results_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  results_->header()->resizeSection(0, 180);
  results_->header()->resizeSection(2, 170);

  auto* top = new QHBoxLayout;
  top->addWidget(words_, 1);
  top->addWidget(starred_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(error_);
  layout->addWidget(results_);

  // Each textChanged restarts this timer, so a word typed quickly runs one search, kSettleMs after
  // its last key.
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &frmSearch::runSearch);
  connect(words_, &QLineEdit::textChanged, this, [this] { settle_.start(); });
  // The star box is not debounced: each toggle searches at once.
  connect(starred_, &QCheckBox::toggled, this, &frmSearch::runSearch);
  connect(results_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) { openRow(row); });
  // The filter sees the line's Escape, Down, Return and Enter before the line edit acts on them.
  words_->installEventFilter(this);
}

void frmSearch::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape closes; one with modifiers goes on to the base class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Worked example: with the available area 1920 wide and an outer width of 780, centring on x=1800
// puts the left edge at 1411, which the clamp pulls back to 1920-780=1140.
void frmSearch::placeOver(const QWidget& window) {
  const QScreen* screen = window.screen();
  // A window not yet on any screen keeps its size and position.
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  // The frame the window manager adds, as far as it is known yet.
  const QSize frame = frameGeometry().size() - geometry().size();
  // boundedTo only shrinks. Since wanted is at most the available size less the frame, wanted plus
  // frame never exceeds the available size, which keeps each clamp's lower bound at or below its
  // upper one.
  const QSize wanted = size().boundedTo(available.size() - frame);
  resize(wanted);
  QRect outer(QPoint(), wanted + frame);
  outer.moveCenter(window.frameGeometry().center());
  outer.moveLeft(std::clamp(outer.left(), available.left(), available.right() - outer.width() + 1));
  outer.moveTop(std::clamp(outer.top(), available.top(), available.bottom() - outer.height() + 1));
  move(outer.topLeft());
}

void frmSearch::runSearch() {
  // A run started by Enter or the star box cancels a pending typed run, so the same query does not
  // run twice.
  settle_.stop();
  const QueryParse parsed = QueryParser::parse(words_->text());
  if (!parsed.ok()) {
    // A typo is not "nothing found": the last results stay and the window says why.
    error_->setText(parsed.error->message([this](const QString& key) { return context_.languages.getMessages(key); }));
    error_->show();
    return;
  }
  // Rows are cleared before the empty check: an emptied line with the box off leaves an empty
  // list, while with the box on an empty query still lists the starred items.
  error_->hide();
  results_->clear();
  if (parsed.query.isEmpty() && !starred_->isChecked()) return;
  Query query = parsed.query.typing();
  // refreshMarks repeats these same steps, so its lookup finds the rows made here.
  if (starred_->isChecked()) query = query.narrowedTo(QueryNode::Kind::Starred);
  QueryScope scope;
  // Without setFeeds the scope keeps its default feeds.
  if (feeds_) scope.feeds = feeds_();
  QList<QTreeWidgetItem*> rows;
  // The index returns at most kMaxResults hits; the rows are collected and added in a single
  // addTopLevelItems call after the loop.
  for (const ItemHit& hit : context_.itemIndex.find(query, scope, kMaxResults)) {
    auto* row = new QTreeWidgetItem;
    row->setText(0, feedName_ ? feedName_(hit.feedId) : hit.feedId);
    row->setText(1, hit.title);
    row->setText(2, shownDate(hit.dateKey));
    if (hit.starred) row->setIcon(1, StarIcon(true));
    // An unread item's title is bold; refreshMarks later flips only this weight.
    if (hit.unread) {
      QFont bold = row->font(1);
      bold.setBold(true);
      row->setFont(1, bold);
    }
    // The feed comes first on the screen; a screen reader hears what it found too.
    QStringList words{hit.title, context_.languages.getMessages(hit.unread ? QStringLiteral("MSG_ACC_UNREAD")
                                                                           : QStringLiteral("MSG_ACC_READ"))};
    if (hit.starred) words << context_.languages.getMessages(QStringLiteral("MSG_ACC_STARRED")).toLower();
    words << row->text(2);
    // The description reads, for example, title, the unread or read word, the starred word in
    // lower case when starred, then the shown date, joined by ", ".
    row->setData(0, Qt::AccessibleDescriptionRole, words.join(QStringLiteral(", ")));
    row->setData(0, FeedRole, hit.feedId);
    row->setData(0, IdRole, hit.itemId);
    row->setData(0, OccurrenceRole, hit.occurrence);
    rows << row;
  }
  results_->addTopLevelItems(rows);
}

// Returns early when no rows are shown or the text no longer parses, leaving the marks as they
// are.
void frmSearch::refreshMarks() {
  if (results_->topLevelItemCount() == 0) return;
  const QueryParse parsed = QueryParser::parse(words_->text());
  if (!parsed.ok()) return;
  Query query = parsed.query.typing();
  if (starred_->isChecked()) query = query.narrowedTo(QueryNode::Kind::Starred);
  QueryScope scope;
  if (feeds_) scope.feeds = feeds_();
  QHash<QString, std::pair<bool, bool>> marks;  // feed, id, occurrence -> unread, starred
  // A hit of feed "f1", id "a", occurrence 2 becomes "f1/a/2", the key both the hits and the rows
  // are matched on.
  const auto key = [](const QString& feed, const QString& id, int occurrence) {
    return feed + QLatin1Char('/') + id + QLatin1Char('/') + QString::number(occurrence);
  };
  for (const ItemHit& hit : context_.itemIndex.find(query, scope, kMaxResults)) {
    marks.insert(key(hit.feedId, hit.itemId, hit.occurrence), {hit.unread, hit.starred});
  }
  for (int i = 0; i < results_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = results_->topLevelItem(i);
    const auto mark = marks.find(
        key(row->data(0, FeedRole).toString(), row->data(0, IdRole).toString(), row->data(0, OccurrenceRole).toInt()));
    // A row the query no longer finds (read, with is:unread) stays until the next search.
    if (mark == marks.end()) continue;
    QFont font = row->font(1);
    // The font is set only when its weight differs from the unread mark.
    if (font.bold() != mark->first) {
      font.setBold(mark->first);
      row->setFont(1, font);
    }
    // The star icon is set or cleared on every matched row, whatever it showed before.
    row->setIcon(1, mark->second ? StarIcon(true) : QIcon());
  }
}

void frmSearch::openRow(QTreeWidgetItem* row) {
  // A null row emits nothing.
  if (!row) return;
  emit openItem(row->data(0, FeedRole).toString(),
                ItemRef{row->data(0, IdRole).toString(), row->data(0, OccurrenceRole).toInt()});
}

bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
  // The line takes Escape for itself (undoing its text): in this window it closes.
  if (watched == words_ && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Accepting the ShortcutOverride makes Escape arrive as a KeyPress, which the branch below
    // turns into close.
    event->accept();
    return true;
  }
  if (watched == words_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      close();
      return true;
    }
    // These keys run the search at once, skipping the timer, and move focus to the first row so
    // arrow keys and activation then work on the list.
    if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
      runSearch();
      results_->setFocus();
      if (results_->topLevelItemCount() > 0) results_->setCurrentItem(results_->topLevelItem(0));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tidewell
