#pragma once

#include "core/AppPaths.h"
#include "sync/AccountSync.h"
#include "sync/SyncBackend.h"
#include "sync/SyncReport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>

#include <memory>

namespace tidewell {

class PasswordVault;

// Syncs some accounts one after the other, as the window's Update All and
// the schedule do, asynchronously: start() returns at once, each account's
// sync reports when it ends and finished() follows the last. An account's
// fault ends its sync only; the next account goes on.
class AccountSyncRun : public QObject {
  Q_OBJECT

 public:
  AccountSyncRun(AppPaths paths, PasswordVault* vault, QObject* parent = nullptr);
  ~AccountSyncRun() override;

  // False (and nothing started) while a run goes on or with no accounts.
  bool start(const QStringList& accountIds, const AccountSyncOptions& options);
  // Stops the account being synced (what it learnt is kept) and the rest of the run.
  void stop();
  bool isRunning() const { return running_; }
  bool stopped() const { return stopped_; }

 signals:
  void accountStarted(int index, int count, const QString& name);
  void accountDone(int index, int count, const tidewell::SyncReport& report);
  void finished();

 private:
  void next();

  AppPaths paths_;
  PasswordVault* vault_;
  AccountSyncOptions options_;
  QStringList accountIds_;
  int index_ = -1;
  bool running_ = false;
  bool stopped_ = false;
  QNetworkAccessManager manager_;
  std::unique_ptr<SyncBackend> backend_;
  std::unique_ptr<AccountSync> sync_;
};

}  // namespace tidewell
