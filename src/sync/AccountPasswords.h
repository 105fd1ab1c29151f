#pragma once

#include "core/AppPaths.h"
#include "sync/Account.h"

namespace tidewell {

class PasswordVault;

// An account's password, kept as the SMTP password is: in the desktop's
// keyring when one is running, else in accounts.xml (scrambled, as AppCfg.cfg
// keeps the SMTP password). vault may be null (no keyring at all).
class AccountPasswords {
 public:
  AccountPasswords(const AppPaths& paths, PasswordVault* vault);

  // Puts the password in the keyring, or into account for accounts.xml.
  void store(Account& account, const QString& password);
  QString read(const Account& account) const;
  void forget(const Account& account);

  // The keyring's name for an account of this application folder.
  QString keyringName(const Account& account) const;

 private:
  QString accountsFile_;
  PasswordVault* vault_;
};

}  // namespace tidewell
