#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"
#include "sync/Account.h"
#include "sync/SyncBackend.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <functional>
#include <memory>

namespace tidewell {

class PasswordVault;

// Adding, editing and removing an account, for the window and the command
// line. Adding and editing are asynchronous: the server is asked first (an
// account that cannot sign in is not kept, and an edit that cannot is not
// saved), then the password goes to the keyring (else accounts.xml) and the
// account to accounts.xml; finished() follows once. Removing takes only the
// local copy: the server keeps the subscriptions and articles.
class AccountSetup : public QObject {
  Q_OBJECT

 public:
  // ErrorInfo::number of the refusals made before the server is asked.
  enum Refusal { BadAddress = 1000, NameTaken = 1001, UserChanged = 1002 };

  AccountSetup(AppPaths paths, PasswordVault* vault, QObject* parent = nullptr);
  ~AccountSetup() override;

  // name "" names the account after the server's host.
  void add(const QString& kind, const QString& url, const QString& user, const QString& password, QString name);
  // Gives the account another address, user or name; password "" keeps the
  // stored one, name "" names it after the server's host. Another user is
  // refused (UserChanged): the feeds, the read marks, the changes waiting to
  // be sent and the point the next sync starts from are that user's.
  void edit(const QString& accountId, const QString& url, const QString& user, const QString& password, QString name);
  bool isRunning() const { return backend_ != nullptr; }

  static Status remove(const AppPaths& paths, PasswordVault* vault, const QString& accountId);

 signals:
  // error.number 0: added (accountId names it); else BadAddress, NameTaken,
  // UserChanged (error.source the address, the name or the account's user)
  // or the server's fault.
  void finished(const tidewell::ErrorInfo& error, const QString& accountId);

 private:
  void done(const ErrorInfo& error, const QString& accountId = {});
  // Checks the address, user and name for account (whose id is set); false
  // (and finished) when they cannot be taken.
  bool prepare(Account& account, const QString& url, const QString& user, QString name);
  // Signs in as account, then keep() saves it.
  void signInThen(const Account& account, const QString& password, std::function<void()> keep);

  AppPaths paths_;
  PasswordVault* vault_;
  QNetworkAccessManager manager_;
  std::unique_ptr<SyncBackend> backend_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell
