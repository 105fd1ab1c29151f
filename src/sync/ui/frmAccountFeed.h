#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tidewell {

struct AppContext;

// New Feed... on an account's node: the feed's address and the category of
// the account's server to subscribe it in (the server's API cannot make new
// ones, so only the account's own are offered; the first entry is none).
// The subscription itself runs after the dialog has closed.
class frmAccountFeed : public QDialog {
  Q_OBJECT

 public:
  frmAccountFeed(AppContext& context, const QString& accountId, const QString& category, QWidget* parent);

  QString url() const;
  // The chosen category's title; "" for none.
  QString category() const;

  QLineEdit* txtURL() const { return txtURL_; }
  QComboBox* cboCategory() const { return cboCategory_; }
  QPushButton* btnOK() const { return btnOK_; }

 private:
  AppContext& context_;
  QLineEdit* txtURL_;
  QComboBox* cboCategory_;
  QPushButton* btnOK_;
};

}  // namespace tidewell
