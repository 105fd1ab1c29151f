#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"
#include "sync/AccountActions.h"
#include "sync/SyncBackend.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <functional>
#include <memory>

namespace tidewell {

class PasswordVault;

// One AccountActions operation on an account, with a connection of its own
// signed in with the account's kept password: what the window runs for a
// subscribe, unsubscribe or move, asynchronously. finished() follows once.
class AccountFeedChange : public QObject {
  Q_OBJECT

 public:
  AccountFeedChange(AppPaths paths, PasswordVault* vault, QObject* parent = nullptr);
  ~AccountFeedChange() override;

  // Nothing starts while another change runs (false).
  bool run(const QString& accountId, const std::function<void(AccountActions&)>& work);
  bool isRunning() const { return actions_ != nullptr; }

 signals:
  void finished(const tidewell::ErrorInfo& error, const QString& remoteFeedId);

 private:
  void end(const ErrorInfo& error, const QString& remoteFeedId);

  AppPaths paths_;
  PasswordVault* vault_;
  QNetworkAccessManager manager_;
  std::unique_ptr<SyncBackend> backend_;
  std::unique_ptr<AccountActions> actions_;
};

}  // namespace tidewell
