#pragma once

#include "feeds/ItemStore.h"
#include "query/QueryItem.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tidewell {

struct AppContext;

// The search over every stored item (Ctrl+F) in the search language, and
// with "Starred only" and no query the list of starred items. Lists feed, title and date, newest first; Enter or a
// double-click opens the item in its feed's viewer. A text that is not a
// query keeps the last results and says what is wrong and where.
class frmSearch : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSettleMs = 120;
  static constexpr int kMaxResults = 500;

  // feedName gives the name shown for a feed id.
  frmSearch(AppContext& context, std::function<QString(const QString&)> feedName, QWidget* parent = nullptr);

  QLineEdit* txtSearch() const { return words_; }
  QCheckBox* chkStarred() const { return starred_; }
  QTreeWidget* lstResults() const { return results_; }
  QLabel* lblQueryError() const { return error_; }
  // The subscribed feeds with their names and categories, for feed: and category:.
  void setFeeds(std::function<std::vector<QueryFeed>()> feeds) { feeds_ = std::move(feeds); }

  // Centres the window over another one, wholly inside that one's screen
  // (never under a panel or the tray), as small as it must be to fit.
  void placeOver(const QWidget& window);
  // Runs the search now (typing runs it shortly after the last key).
  void runSearch();
  // The shown rows take the read and starred marks the index has now (a
  // result read in its feed's tab turns plain); the rows and the current one
  // stay.
  void refreshMarks();

 signals:
  void openItem(const QString& feedId, const ItemRef& item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape closes the window, as it does a dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void openRow(QTreeWidgetItem* row);

  AppContext& context_;
  std::function<QString(const QString&)> feedName_;
  std::function<std::vector<QueryFeed>()> feeds_;
  QLineEdit* words_;
  QCheckBox* starred_;
  QTreeWidget* results_;
  QLabel* error_;
  QTimer settle_;
};

}  // namespace tidewell
