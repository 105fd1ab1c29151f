#pragma once

#include "query/QueryItem.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tidewell {

struct AppContext;

// A smart feed's name and query (File -> New Smart Feed..., and a smart
// feed's Edit): while the query is typed the window counts the items it
// means, or says why it is not a query. OK keeps it in SmartFeeds.xml.
class frmSmartFeed : public QDialog {
  Q_OBJECT

 public:
  // feeds: the subscribed feeds, for feed: and category:. editName empty: a
  // new smart feed; else that one, which may be renamed or get a new query.
  frmSmartFeed(AppContext& context, std::vector<QueryFeed> feeds, const QString& editName = {},
               QWidget* parent = nullptr);

  QLineEdit* txtName() const { return txtName_; }
  QLineEdit* txtQuery() const { return txtQuery_; }
  QLabel* lblCount() const { return lblCount_; }
  QLabel* lblQueryError() const { return lblError_; }
  QPushButton* btnOK() const { return btnOK_; }

 public slots:
  void btnOK_Click();

 private:
  void Form_Load();
  void queryChanged();

  AppContext& context_;
  std::vector<QueryFeed> feeds_;
  QString editName_;
  QLineEdit* txtName_;
  QLineEdit* txtQuery_;
  QLabel* lblCount_;
  QLabel* lblError_;
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
  bool queryValid_ = true;
};

}  // namespace tidewell
