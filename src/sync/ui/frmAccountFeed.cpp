/*
 * Dialog that asks for a feed address and one of the account's categories, listed from the stored
 * accounts file. Callers read url() and category() after it is accepted.
 */
#include "sync/ui/frmAccountFeed.h"

#include "app/AppContext.h"
#include "core/ui/DialogButtons.h"
#include "l10n/ui/WindowLocalizer.h"
#include "sync/AccountsFile.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidewell {

frmAccountFeed::frmAccountFeed(AppContext& context, const QString& accountId, const QString& category, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("frmAccountFeed"));
  setModal(true);
  txtURL_ = new QLineEdit(this);
  txtURL_->setObjectName(QStringLiteral("txtURL"));
  txtURL_->setMinimumWidth(360);
  txtURL_->setPlaceholderText(QStringLiteral("https://"));
  cboCategory_ = new QComboBox(this);
  cboCategory_->setObjectName(QStringLiteral("cboCategory"));
  // The first entry is no category; the item's data is the title the server knows.
  cboCategory_->addItem(context_.languages.getMessages(QStringLiteral("MSG_IDX_ACCOUNTNOCATEGORY")), QString());
  // If the file cannot be read or the account is not in it, only the no-category entry is offered.
  const std::vector<Account> accounts = AccountsFile(context_.paths).load().valueOr({});
  if (const Account* account = AccountsFile::byId(accounts, accountId)) {
    for (const AccountCategory& each : account->categories) {
      if (each.title.isEmpty()) continue;
      cboCategory_->addItem(each.title, each.title);
      // The category passed in is matched without regard to case. If several titles match, the
      // last one stays selected; with no match, the first entry does.
      if (each.title.compare(category, Qt::CaseInsensitive) == 0)
        cboCategory_->setCurrentIndex(cboCategory_->count() - 1);
    }
  }
  auto* lblURL = new QLabel(QStringLiteral("Feed address:"), this);
  lblURL->setObjectName(QStringLiteral("lblURL"));
  lblURL->setBuddy(txtURL_);
  auto* lblCategory = new QLabel(QStringLiteral("Category:"), this);
  lblCategory->setObjectName(QStringLiteral("lblCategory"));
  lblCategory->setBuddy(cboCategory_);
  auto* form = new QFormLayout;
  form->addRow(lblURL, txtURL_);
  form->addRow(lblCategory, cboCategory_);
  const DialogButtons buttons = makeDialogButtons(this, QStringLiteral("Subscribe"));
  btnOK_ = buttons.ok;
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons.row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // An address that is blank after trimming leaves the dialog open instead of accepting it.
  connect(btnOK_, &QPushButton::clicked, this, [this] {
    if (!url().isEmpty()) accept();
  });
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Runs once every widget exists and has its object name; the title is then looked up from the
  // dialog's own name.
  WindowLocalizer(context_.languages).ChangeLanguage(this, context_.currentLanguage);
  setWindowTitle(context_.languages.getMessages(clsLanguages::captionMessageKey(objectName())));
}

QString frmAccountFeed::url() const { return txtURL_->text().trimmed(); }

// Returns the item's data, not its shown text: the title the server knows, or "" for the first
// entry.
QString frmAccountFeed::category() const { return cboCategory_->currentData().toString(); }

}  // namespace tidewell
