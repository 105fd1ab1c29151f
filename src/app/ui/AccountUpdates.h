#pragma once

#include "sync/AccountSyncRun.h"

#include <QObject>
#include <QStringList>

class QTreeWidgetItem;

namespace tidewell {

struct AppContext;
class frmMain;

// The window's side of the accounts' syncs: Update All, Update Category on
// an account and the schedule sync them (AccountSyncRun, never waited for);
// what each sync brought shows in the tree and the open viewers at once.
class AccountUpdates : public QObject {
  Q_OBJECT

 public:
  AccountUpdates(AppContext& context, frmMain& window);

  // Every account's id; the account of a node in an account's part of the tree ("" for others).
  QStringList allAccounts() const;
  QString accountOf(const QTreeWidgetItem* node) const;

  bool start(const QStringList& accountIds);
  void stop() { run_.stop(); }
  bool isRunning() const { return run_.isRunning(); }
  bool stopped() const { return run_.stopped(); }
  // The last run's first fault, as the message table words it; "" when none.
  const QString& failure() const { return failure_; }

 signals:
  void accountStarted(int index, int count, const QString& name);
  void accountDone(int index, int count);
  void finished();

 private:
  AppContext& context_;
  frmMain& window_;
  AccountSyncRun run_;
  QString failure_;
};

}  // namespace tidewell
