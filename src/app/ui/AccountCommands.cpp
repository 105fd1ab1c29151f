#include "app/ui/AccountCommands.h"

#include "app/AppContext.h"
#include "app/ui/AccountUpdates.h"
#include "app/ui/FeedTabs.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "core/ui/Platform.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "sync/AccountSetup.h"
#include "sync/AccountsFile.h"
#include "sync/ui/frmAddAccount.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace tidewell {

AccountCommands::AccountCommands(AppContext& context, Platform& platform, frmMain& window, FeedTabs& tabs)
    : QObject(&window),
      context_(context),
      platform_(platform),
      window_(window),
      tabs_(tabs),
      menu_(new QMenu(&window)) {
  menu_->setObjectName(QStringLiteral("mnuAccount"));
  update_ = menu_->addAction(QString());
  update_->setObjectName(QStringLiteral("mnuAccountUpdate"));
  remove_ = menu_->addAction(QString());
  remove_->setObjectName(QStringLiteral("mnuAccountRemove"));
  connect(update_, &QAction::triggered, this, [this] {
    if (ReadingController* reading = window_.reading()) reading->updateFeeds({}, {menuAccount_});
  });
  connect(remove_, &QAction::triggered, this, [this] { removeAccount(menuAccount_); });
  retranslate();
}

void AccountCommands::retranslate() {
  update_->setText(context_.languages.getMessages(QStringLiteral("MSG_ACCOUNT_UPDATE")));
  remove_->setText(context_.languages.getMessages(QStringLiteral("MSG_ACCOUNT_REMOVE")));
}

void AccountCommands::addAccount() {
  frmAddAccount dialog(context_, &window_);
  platform_.runModal(dialog);
  if (dialog.addedAccountId().isEmpty()) return;
  window_.tvCategories()->LoadCategories();
  // Its feeds and articles come with its first sync.
  if (ReadingController* reading = window_.reading()) reading->updateFeeds({}, {dialog.addedAccountId()});
}

void AccountCommands::popupNodeMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
  ReadingController* reading = window_.reading();
  if (reading == nullptr) return;
  menuAccount_ = reading->accounts()->accountOf(item);
  if (menuAccount_.isEmpty()) return;
  menu_->popup(globalPos);
}

void AccountCommands::removeAccount(const QString& accountId) {
  const std::vector<Account> accounts = AccountsFile(context_.paths).load().valueOr({});
  const Account* account = AccountsFile::byId(accounts, accountId);
  ReadingController* reading = window_.reading();
  if (account == nullptr || reading == nullptr) return;
  const clsLanguages& l = context_.languages;
  if (!context_.messages.askYesNo(l.getMessages(QStringLiteral("MSG_ACCOUNT_REMOVEASK")).arg(account->name),
                                  l.getMessages(QStringLiteral("MSG_ACCOUNT_REMOVETITLE")))) {
    return;
  }
  // Not while a sync writes its files.
  if (reading->updating() || reading->accounts()->isRunning()) {
    if (QLabel* panel = window_.statusPanel(1)) panel->setText(l.getMessages(QStringLiteral("MSG_IDX_UPDATEBUSY")));
    return;
  }
  QStringList feeds;
  for (const AccountFeed& feed : account->feeds) feeds << feed.id;
  if (!tabs_.closeViewersOf(feeds)) return;
  const Status removed = AccountSetup::remove(context_.paths, &context_.keyring, accountId);
  if (!removed) {
    context_.messages.showMessage(removed.error().description, l.getMessages(QStringLiteral("MSG_ACCOUNT_REMOVETITLE")),
                                  MessageIcon::Exclamation);
  }
  window_.tvCategories()->LoadCategories();
}

}  // namespace tidewell
