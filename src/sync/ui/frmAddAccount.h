#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tidewell {

struct AppContext;
class AccountSetup;

// File -> Add Account...: a Tiny Tiny RSS server's address, the user name
// and the password (and a name to show, the server's host when none). OK
// signs in first (AccountSetup); the dialog closes once the account is kept,
// and says why when it is not. Edit Account... is the same dialog over an
// account, prefilled; its password left empty keeps the one kept.
class frmAddAccount : public QDialog {
  Q_OBJECT

 public:
  explicit frmAddAccount(AppContext& context, QWidget* parent = nullptr);
  // Edits the account accountId.
  frmAddAccount(AppContext& context, const QString& accountId, QWidget* parent);

  // The account added or edited; "" until then.
  const QString& addedAccountId() const { return added_; }

  QLineEdit* txtServer() const { return txtServer_; }
  QLineEdit* txtUser() const { return txtUser_; }
  QLineEdit* txtPassword() const { return txtPassword_; }
  QLineEdit* txtName() const { return txtName_; }
  QPushButton* btnOK() const { return btnOK_; }

 private:
  void btnOK_Click();
  void finished(int number, const QString& source, const QString& description, const QString& accountId);

  AppContext& context_;
  QString editing_;  // the account edited; "" when adding
  AccountSetup* setup_;
  QLineEdit* txtServer_;
  QLineEdit* txtUser_;
  QLineEdit* txtPassword_;
  QLineEdit* txtName_;
  QLabel* lblStatus_;
  QPushButton* btnOK_;
  QString added_;
};

}  // namespace tidewell
