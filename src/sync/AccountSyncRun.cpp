/*
 * Syncs accounts one at a time. start() stores the ids and options and calls next(), which reloads
 * the accounts file and runs an AccountSync for the account at index_ with a fresh backend. Each
 * sync's finished signal emits accountDone and queues next() on the event loop, so the sync and
 * its backend are destroyed only after that signal has returned. stop() only sets a flag and
 * aborts the running sync; next() then ends the run.
 */
#include "sync/AccountSyncRun.h"

#include "sync/AccountPasswords.h"
#include "sync/AccountsFile.h"
#include "sync/SyncBackends.h"
#include "sync/SyncError.h"
#include "sync/SyncTexts.h"

#include <QTimer>

namespace tidewell {

AccountSyncRun::AccountSyncRun(AppPaths paths, PasswordVault* vault, QObject* parent)
    : QObject(parent), paths_(std::move(paths)), vault_(vault) {}

AccountSyncRun::~AccountSyncRun() {
  // The sync goes before the backend it uses.
  sync_.reset();
}

bool AccountSyncRun::start(const QStringList& accountIds, const AccountSyncOptions& options) {
  if (running_ || accountIds.isEmpty()) return false;
  running_ = true;
  stopped_ = false;
  options_ = options;
  accountIds_ = accountIds;
  // Starts at -1 so that the first next() moves to index 0.
  index_ = -1;
  next();
  return true;
}

void AccountSyncRun::stop() {
  if (!running_) return;
  stopped_ = true;
  if (sync_ && sync_->isRunning()) sync_->abort();
}

void AccountSyncRun::next() {
  // Called after the last sync returned from its signal: it and its backend go.
  sync_.reset();
  backend_.reset();
  ++index_;
  const int count = static_cast<int>(accountIds_.size());
  if (stopped_ || index_ >= count) {
    running_ = false;
    emit finished();
    return;
  }
  // The file is reloaded for each account, so changes made during the run are seen. A file that
  // fails to load counts as having no accounts, and each id is then skipped.
  const std::vector<Account> accounts = AccountsFile(paths_).load().valueOr({});
  const Account* account = AccountsFile::byId(accounts, accountIds_[index_]);
  if (account == nullptr) return next();  // removed meanwhile
  emit accountStarted(index_, count, account->name);
  backend_ = SyncBackends::create(*account, AccountPasswords(paths_, vault_).read(*account), &manager_);
  if (!backend_) {
    SyncReport report;
    report.account = account->name;
    report.failed = true;
    report.error = {static_cast<int>(SyncError::NoAccount), account->name, sync_text::noAccount(account->name)};
    emit accountDone(index_, count, report);
    return next();
  }
  sync_ = std::make_unique<AccountSync>(paths_, account->id, *backend_, options_);
  connect(sync_.get(), &AccountSync::finished, this, [this, count](const SyncReport& report) {
    emit accountDone(index_, count, report);
    // After the sync has returned from its signal.
    QTimer::singleShot(0, this, &AccountSyncRun::next);
  });
  sync_->start();
}

}  // namespace tidewell
