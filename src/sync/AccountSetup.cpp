#include "sync/AccountSetup.h"

#include "core/Utilities.h"
#include "sync/AccountPasswords.h"
#include "sync/AccountsFile.h"
#include "sync/SyncBackends.h"
#include "sync/SyncFiles.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tidewell {

AccountSetup::AccountSetup(AppPaths paths, PasswordVault* vault, QObject* parent)
    : QObject(parent), paths_(std::move(paths)), vault_(vault) {}

AccountSetup::~AccountSetup() { *alive_ = false; }

void AccountSetup::done(const ErrorInfo& error, const QString& accountId) {
  // After the backend's callback has returned.
  QTimer::singleShot(0, this, [this, error, accountId] {
    backend_.reset();
    emit finished(error, accountId);
  });
}

void AccountSetup::add(const QString& kind, const QString& url, const QString& user, const QString& password,
                       QString name) {
  if (backend_) return;
  const QUrl address(url.trimmed());
  if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) ||
      address.host().isEmpty() || user.trimmed().isEmpty()) {
    emit finished({BadAddress, url, {}}, {});
    return;
  }
  if (util::IsBlank(name)) name = address.host();
  Account account;
  account.id = util::NewFeedID();
  account.kind = kind;
  account.name = name.trimmed();
  account.url = address.toString();
  account.user = user.trimmed();
  if (AccountsFile::byName(AccountsFile(paths_).load().valueOr({}), account.name) != nullptr) {
    emit finished({NameTaken, account.name, {}}, {});
    return;
  }
  backend_ = SyncBackends::create(account, password, &manager_);
  if (!backend_) {
    emit finished({BadAddress, url, {}}, {});
    return;
  }
  backend_->signIn([this, alive = alive_, account, password](Status signedIn) {
    if (!*alive) return;
    if (!signedIn) return done(signedIn.error());
    backend_->signOut([this, alive, account, password](Status) mutable {
      if (!*alive) return;
      AccountPasswords(paths_, vault_).store(account, password);
      bool taken = false;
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
  });
}

Status AccountSetup::remove(const AppPaths& paths, PasswordVault* vault, const QString& accountId) {
  const std::vector<Account> accounts = AccountsFile(paths).load().valueOr({});
  const Account* found = AccountsFile::byId(accounts, accountId);
  if (found == nullptr) return Status::success();
  const Account account = *found;
  Status saved = AccountsFile(paths).update([&](std::vector<Account>& all) {
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Account& a) { return a.id == accountId; }), all.end());
    return true;
  });
  if (!saved) return saved;
  for (const AccountFeed& feed : account.feeds) {
    QFile::remove(paths.itemStore(feed.id));
    QFile::remove(paths.feedIcon(feed.id));
  }
  QDir(SyncFiles::accountFolder(paths, accountId)).removeRecursively();
  AccountPasswords(paths, vault).forget(account);
  return Status::success();
}

}  // namespace tidewell
