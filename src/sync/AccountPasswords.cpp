/*
 * Stores an account's password either in the vault, under a name that joins the account id and the
 * accounts file path, or in the account's storedPassword field. passwordInKeyring records which of
 * the two holds it, and read and forget follow that flag.
 */
#include "sync/AccountPasswords.h"

#include "settings/PasswordVault.h"
#include "sync/SyncFiles.h"

namespace tidewell {

AccountPasswords::AccountPasswords(const AppPaths& paths, PasswordVault* vault)
    : accountsFile_(SyncFiles::accountsFile(paths)), vault_(vault) {}

QString AccountPasswords::keyringName(const Account& account) const {
  return QStringLiteral("account ") + account.id + QLatin1Char(' ') + accountsFile_;
}

void AccountPasswords::store(Account& account, const QString& password) {
  // A missing vault, an unavailable one or a refused write all fall back to storedPassword; a
  // successful write leaves storedPassword empty.
  const bool inKeyring = vault_ != nullptr && vault_->available() && vault_->write(keyringName(account), password);
  account.passwordInKeyring = inKeyring;
  account.storedPassword = inKeyring ? QString() : password;
}

QString AccountPasswords::read(const Account& account) const {
  if (account.passwordInKeyring) {
    return vault_ != nullptr ? vault_->read(keyringName(account)).value_or(QString()) : QString();
  }
  return account.storedPassword;
}

void AccountPasswords::forget(const Account& account) {
  if (account.passwordInKeyring && vault_ != nullptr) vault_->remove(keyringName(account));
}

}  // namespace tidewell
