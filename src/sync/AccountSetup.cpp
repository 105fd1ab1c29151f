/*
 * Checks an account's address, user and name, then signs in and straight out with a backend made
 * for it. Only then does it store the password and write the account to the accounts file.
 * backend_ stays set for the whole attempt, so a second add or edit is refused. done() clears it
 * and emits finished on a later event-loop turn. Removal is synchronous: it drops the account from
 * the file, then deletes its feeds' item stores and icons, its folder, its keyring entry and its
 * failure record.
 */
#include "sync/AccountSetup.h"

#include "core/Utilities.h"
#include "sync/AccountFailures.h"
#include "sync/AccountPasswords.h"
#include "sync/AccountsFile.h"
#include "sync/SyncBackends.h"
#include "sync/SyncError.h"
#include "sync/SyncFiles.h"
#include "sync/SyncTexts.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tidewell {

AccountSetup::AccountSetup(AppPaths paths, PasswordVault* vault, QObject* parent)
    : QObject(parent), paths_(std::move(paths)), vault_(vault) {}

// Callbacks hold a copy of this shared flag, so answers that arrive after destruction return
// without touching the object.
AccountSetup::~AccountSetup() { *alive_ = false; }

void AccountSetup::done(const ErrorInfo& error, const QString& accountId) {
  // After the backend's callback has returned.
  QTimer::singleShot(0, this, [this, error, accountId] {
    backend_.reset();
    emit finished(error, accountId);
  });
}

bool AccountSetup::prepare(Account& account, const QString& url, const QString& user, QString name) {
  const QUrl address(url.trimmed());
  if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) ||
      address.host().isEmpty() || user.trimmed().isEmpty()) {
    emit finished({BadAddress, url, {}}, {});
    return false;
  }
  if (util::IsBlank(name)) name = address.host();
  account.name = name.trimmed();
  account.url = address.toString();
  account.user = user.trimmed();
  // An unreadable accounts file counts as no accounts here; the name is checked again inside the
  // update when saving.
  const std::vector<Account> accounts = AccountsFile(paths_).load().valueOr({});
  // Comparing ids lets an edit keep its own name; only another account with that name is refused.
  if (const Account* other = AccountsFile::byName(accounts, account.name);
      other != nullptr && other->id != account.id) {
    emit finished({NameTaken, account.name, {}}, {});
    return false;
  }
  return true;
}

void AccountSetup::signInThen(const Account& account, const QString& password, std::function<void()> keep) {
  backend_ = SyncBackends::create(account, password, &manager_);
  if (!backend_) {
    emit finished({BadAddress, account.url, {}}, {});
    return;
  }
  // Only a successful sign-in leads on; a failed one ends with the backend's error. keep() runs
  // after sign-out whatever its status, as long as this object still lives.
  backend_->signIn([this, alive = alive_, keep = std::move(keep)](Status signedIn) {
    if (!*alive) return;
    if (!signedIn) return done(signedIn.error());
    backend_->signOut([alive, keep](Status) {
      if (*alive) keep();
    });
  });
}

void AccountSetup::add(const QString& kind, const QString& url, const QString& user, const QString& password,
                       QString name) {
  // While an add or edit is in flight, this call does nothing and emits no finished signal.
  if (backend_) return;
  Account account;
  account.id = util::NewFeedID();
  account.kind = kind;
  if (!prepare(account, url, user, std::move(name))) return;
  signInThen(account, password, [this, account, password]() mutable {
    AccountPasswords(paths_, vault_).store(account, password);
    bool taken = false;
    // The name is checked again inside the update because another account may have taken it during
    // the sign-in.
    const Status saved = AccountsFile(paths_).update([&](std::vector<Account>& accounts) {
      taken = AccountsFile::byName(accounts, account.name) != nullptr;
      if (taken) return false;
      accounts.push_back(account);
      return true;
    });
    if (taken) return done({NameTaken, account.name, {}});
    if (!saved) return done(saved.error());
    done({}, account.id);
  });
}

void AccountSetup::edit(const QString& accountId, const QString& url, const QString& user, const QString& password,
                        QString name) {
  if (backend_) return;
  const std::vector<Account> accounts = AccountsFile(paths_).load().valueOr({});
  const Account* found = AccountsFile::byId(accounts, accountId);
  if (found == nullptr) {
    emit finished({static_cast<int>(SyncError::NoAccount), accountId, sync_text::noAccount(accountId)}, {});
    return;
  }
  Account account = *found;
  if (user.trimmed() != found->user) {
    emit finished({UserChanged, found->user, {}}, {});
    return;
  }
  if (!prepare(account, url, user, std::move(name))) return;
  // Left empty, the password is the one kept.
  const bool newPassword = !password.isEmpty();
  // With no new password, the stored one is read back so the edited address is still proven by a
  // sign-in.
  const QString signInWith = newPassword ? password : AccountPasswords(paths_, vault_).read(account);
  signInThen(account, signInWith, [this, account, password, newPassword]() mutable {
    if (newPassword) AccountPasswords(paths_, vault_).store(account, password);
    bool taken = false;
    bool gone = true;
    const Status saved = AccountsFile(paths_).update([&](std::vector<Account>& all) {
      const Account* other = AccountsFile::byName(all, account.name);
      taken = other != nullptr && other->id != account.id;
      // The account is found again by id, since it may have been removed during the sign-in; that
      // case ends with NoAccount.
      auto it = std::find_if(all.begin(), all.end(), [&](const Account& a) { return a.id == account.id; });
      gone = it == all.end();
      if (taken || gone) return false;
      // Only what the dialog shows: the tree the last sync saw stays.
      it->name = account.name;
      it->url = account.url;
      it->user = account.user;
      it->passwordInKeyring = account.passwordInKeyring;
      it->storedPassword = account.storedPassword;
      return true;
    });
    if (taken) return done({NameTaken, account.name, {}});
    if (gone) {
      return done({static_cast<int>(SyncError::NoAccount), account.name, sync_text::noAccount(account.name)});
    }
    if (!saved) return done(saved.error());
    done({}, account.id);
  });
}

// An id not in the file counts as already removed and succeeds.
Status AccountSetup::remove(const AppPaths& paths, PasswordVault* vault, const QString& accountId) {
  const std::vector<Account> accounts = AccountsFile(paths).load().valueOr({});
  const Account* found = AccountsFile::byId(accounts, accountId);
  if (found == nullptr) return Status::success();
  // A copy is taken before the update erases the entry, so its feed list and keyring flag remain
  // usable below.
  const Account account = *found;
  Status saved = AccountsFile(paths).update([&](std::vector<Account>& all) {
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Account& a) { return a.id == accountId; }), all.end());
    return true;
  });
  // Local files are deleted only after the file write succeeds, so a failed save leaves the
  // account whole.
  if (!saved) return saved;
  for (const AccountFeed& feed : account.feeds) {
    QFile::remove(paths.itemStore(feed.id));
    QFile::remove(paths.feedIcon(feed.id));
  }
  QDir(SyncFiles::accountFolder(paths, accountId)).removeRecursively();
  AccountPasswords(paths, vault).forget(account);
  (void)AccountFailures::record(paths, AccountFailures::forget(accountId));
  return Status::success();
}

}  // namespace tidewell
