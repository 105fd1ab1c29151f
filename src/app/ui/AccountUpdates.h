#pragma once

#include "sync/AccountFeedChange.h"
#include "sync/AccountSyncRun.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>

class QTreeWidgetItem;

namespace tidewell {

struct AppContext;
class AccountActions;
class frmMain;

// The window's side of the accounts' syncs: Update All, Update Category on
// an account and the schedule sync them (AccountSyncRun, never waited for);
// what each sync brought shows in the tree and the open viewers at once, and
// a sync that failed marks its account's node as a failed check marks a
// feed's. Changes of an account's subscriptions on its server (subscribe,
// unsubscribe, move) go the same way, one at a time and never beside a sync
// of the files they change.
class AccountUpdates : public QObject {
  Q_OBJECT

 public:
  using ChangeDone = std::function<void(const ErrorInfo& error, const QString& remoteFeedId)>;

  AccountUpdates(AppContext& context, frmMain& window);

  // Every account's id; the account of a node in an account's part of the tree ("" for others).
  QStringList allAccounts() const;
  QString accountOf(const QTreeWidgetItem* node) const;

  // False while a run or a change goes on.
  bool start(const QStringList& accountIds);
  void stop() { run_.stop(); }
  bool isRunning() const { return syncing() || change_.isRunning() || !pending_.empty(); }
  // A run of syncs goes on (what Stop stops; a change on the server finishes).
  bool syncing() const { return run_.isRunning(); }
  bool stopped() const { return run_.stopped(); }
  // The last run's first fault, as the message table words it; "" when none.
  const QString& failure() const { return failure_; }
  // The last run's accounts whose sync ended, and those of them that failed.
  int synced() const { return synced_; }
  int failed() const { return failed_; }

  // Does what work asks of the account's AccountActions on its server once
  // no sync or earlier change runs; done follows on the window's thread.
  void change(const QString& accountId, std::function<void(AccountActions&)> work, ChangeDone done);

 signals:
  void accountStarted(int index, int count, const QString& name);
  void accountDone(int index, int count);
  void finished();

 private:
  struct Pending {
    QString accountId;
    std::function<void(AccountActions&)> work;
    ChangeDone done;
  };
  void nextChange();

  AppContext& context_;
  frmMain& window_;
  AccountSyncRun run_;
  AccountFeedChange change_;
  std::deque<Pending> pending_;
  ChangeDone changeDone_;
  QStringList runIds_;
  QString failure_;
  int synced_ = 0;
  int failed_ = 0;
};

}  // namespace tidewell
