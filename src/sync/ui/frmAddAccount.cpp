/*
 * Dialog that adds a Tiny Tiny RSS account or edits a stored one. It collects the server, user,
 * password and name and hands them to an AccountSetup, then waits for that setup's finished
 * signal. btnOK_Click starts the work and disables the button. finished enables the button again,
 * then either accepts the dialog with the account's id or shows a message and moves focus to the
 * field at fault. An empty editing_ means adding.
 */
#include "sync/ui/frmAddAccount.h"

#include "app/AppContext.h"
#include "core/ui/DialogButtons.h"
#include "l10n/ui/WindowLocalizer.h"
#include "sync/AccountSetup.h"
#include "sync/AccountsFile.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidewell {

namespace {

QLineEdit* field(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMinimumWidth(320);
  return edit;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QLineEdit* buddy) {
  auto* shown = new QLabel(text, parent);
  shown->setObjectName(QLatin1String(name));
  shown->setBuddy(buddy);
  return shown;
}

}  // namespace

// Delegates with an empty account id, which makes the dialog add rather than edit.
frmAddAccount::frmAddAccount(AppContext& context, QWidget* parent) : frmAddAccount(context, QString(), parent) {}

frmAddAccount::frmAddAccount(AppContext& context, const QString& accountId, QWidget* parent)
    : QDialog(parent),
      context_(context),
      editing_(accountId),
      setup_(new AccountSetup(context.paths, &context.keyring, this)) {
  setObjectName(QStringLiteral("frmAddAccount"));
  setModal(true);
  txtServer_ = field(this, "txtServer");
  txtServer_->setPlaceholderText(QStringLiteral("https://"));
  txtUser_ = field(this, "txtUser");
  txtPassword_ = field(this, "txtPassword");
  txtPassword_->setEchoMode(QLineEdit::Password);
  txtName_ = field(this, "txtName");
  auto* form = new QFormLayout;
  form->addRow(label(this, "lblServer", QStringLiteral("Tiny Tiny RSS server:"), txtServer_), txtServer_);
  form->addRow(label(this, "lblUser", QStringLiteral("User name:"), txtUser_), txtUser_);
  form->addRow(label(this, "lblPassword", QStringLiteral("Password:"), txtPassword_), txtPassword_);
  form->addRow(label(this, "lblName", QStringLiteral("Name (optional):"), txtName_), txtName_);
  lblStatus_ = new QLabel(this);
  lblStatus_->setObjectName(QStringLiteral("lblStatus"));
  lblStatus_->setWordWrap(true);
  const DialogButtons buttons = makeDialogButtons(this, QStringLiteral("Add Account"));
  btnOK_ = buttons.ok;
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(lblStatus_);
  layout->addLayout(buttons.row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOK_, &QPushButton::clicked, this, &frmAddAccount::btnOK_Click);
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The setup's ErrorInfo is unpacked into finished's plain arguments; a number of 0 means
  // success.
  connect(setup_, &AccountSetup::finished, this, [this](const ErrorInfo& error, const QString& accountId) {
    finished(error.number, error.source, error.description, accountId);
  });
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  const clsLanguages& l = context_.languages;
  setWindowTitle(l.getMessages(clsLanguages::captionMessageKey(objectName())));
  if (editing_.isEmpty()) return;
  // Editing: the account as it is kept; its password is never shown.
  setWindowTitle(l.getMessages(QStringLiteral("MSG_ACCOUNT_EDITTITLE")));
  btnOK_->setText(l.getMessages(QStringLiteral("MSG_ACCOUNT_EDITSAVE")));
  txtPassword_->setPlaceholderText(l.getMessages(QStringLiteral("MSG_ACCOUNT_KEEPPASSWORD")));
  const std::vector<Account> accounts = AccountsFile(context_.paths).load().valueOr({});
  // If the account is no longer in the file, the fields stay empty while the dialog still edits
  // editing_.
  if (const Account* account = AccountsFile::byId(accounts, editing_)) {
    txtServer_->setText(account->url);
    txtUser_->setText(account->user);
    txtName_->setText(account->name);
  }
}

void frmAddAccount::btnOK_Click() {
  // A second click while a sign-in runs is ignored; the button also stays disabled until finished.
  if (setup_->isRunning()) return;
  btnOK_->setEnabled(false);
  lblStatus_->setText(context_.languages.getMessages(QStringLiteral("MSG_ACCOUNT_SIGNINGIN")));
  // Adding always creates a "ttrss" account. Editing sends the password field as typed, and that
  // field starts empty.
  if (editing_.isEmpty()) {
    setup_->add(QStringLiteral("ttrss"), txtServer_->text(), txtUser_->text(), txtPassword_->text(), txtName_->text());
  } else {
    setup_->edit(editing_, txtServer_->text(), txtUser_->text(), txtPassword_->text(), txtName_->text());
  }
}

void frmAddAccount::finished(int number, const QString& source, const QString& description, const QString& accountId) {
  btnOK_->setEnabled(true);
  lblStatus_->clear();
  if (number == 0) {
    added_ = accountId;
    accept();
    return;
  }
  const clsLanguages& l = context_.languages;
  // By default the description is translated. Three setup errors instead get a message of their
  // own, with source put into its placeholder.
  QString text = l.translate(description);
  if (number == AccountSetup::BadAddress) text = l.getMessages(QStringLiteral("MSG_ACCOUNT_BADADDRESS")).arg(source);
  if (number == AccountSetup::NameTaken) text = l.getMessages(QStringLiteral("MSG_ACCOUNT_NAMETAKEN")).arg(source);
  if (number == AccountSetup::UserChanged) {
    text = l.getMessages(QStringLiteral("MSG_ACCOUNT_USERCHANGED")).arg(source);
  }
  context_.messages.showMessage(text,
                                l.getMessages(editing_.isEmpty() ? QStringLiteral("MSG_ACCOUNT_ADDFAILED")
                                                                 : QStringLiteral("MSG_ACCOUNT_EDITFAILED")),
                                MessageIcon::Exclamation);
  // Focus goes to the field to change: the name for NameTaken, the user for UserChanged, and the
  // server for every other fault.
  QLineEdit* wrong = txtServer_;
  if (number == AccountSetup::NameTaken) wrong = txtName_;
  if (number == AccountSetup::UserChanged) wrong = txtUser_;
  wrong->setFocus();
}

}  // namespace tidewell
