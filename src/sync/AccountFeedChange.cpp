/*
 * Handles one account change at a time. run reads the account and its password, builds a backend
 * on the object's own network manager, and passes a fresh AccountActions to the caller's work. end
 * tears both down and re-emits finished, so each run that returns true yields exactly one
 * finished.
 */
#include "sync/AccountFeedChange.h"

#include "sync/AccountPasswords.h"
#include "sync/AccountsFile.h"
#include "sync/SyncBackends.h"
#include "sync/SyncError.h"
#include "sync/SyncTexts.h"

#include <QTimer>

namespace tidewell {

AccountFeedChange::AccountFeedChange(AppPaths paths, PasswordVault* vault, QObject* parent)
    : QObject(parent), paths_(std::move(paths)), vault_(vault) {}

AccountFeedChange::~AccountFeedChange() {
  // The actions go before the backend they use.
  actions_.reset();
}

bool AccountFeedChange::run(const QString& accountId, const std::function<void(AccountActions&)>& work) {
  // While a change is running, a second run returns false and emits nothing.
  if (actions_) return false;
  const std::vector<Account> accounts = AccountsFile(paths_).load().valueOr({});
  const Account* account = AccountsFile::byId(accounts, accountId);
  backend_ = account != nullptr
                 ? SyncBackends::create(*account, AccountPasswords(paths_, vault_).read(*account), &manager_)
                 : nullptr;
  // An unknown account, or no backend for its kind, still counts as started: run returns true and
  // finished reports the error.
  if (!backend_) {
    const QString name = account != nullptr ? account->name : accountId;
    const ErrorInfo error{static_cast<int>(SyncError::NoAccount), name, sync_text::noAccount(name)};
    // Always later, as the backend's answers come.
    QTimer::singleShot(0, this, [this, error] { emit finished(error, {}); });
    return true;
  }
  actions_ = std::make_unique<AccountActions>(paths_, accountId, *backend_);
  connect(actions_.get(), &AccountActions::finished, this, &AccountFeedChange::end);
  work(*actions_);
  return true;
}

void AccountFeedChange::end(const ErrorInfo& error, const QString& remoteFeedId) {
  // The actions and their connection go once their signal has returned.
  QTimer::singleShot(0, this, [this, error, remoteFeedId] {
    actions_.reset();
    backend_.reset();
    emit finished(error, remoteFeedId);
  });
}

}  // namespace tidewell
