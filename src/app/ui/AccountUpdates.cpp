#include "app/ui/AccountUpdates.h"

#include "app/AppContext.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeFailures.h"
#include "feeds/ui/ViewerReading.h"
#include "feeds/ui/frmViewFeed.h"
#include "sync/AccountFailures.h"
#include "sync/AccountsFile.h"

namespace tidewell {

AccountUpdates::AccountUpdates(AppContext& context, frmMain& window)
    : QObject(&window),
      context_(context),
      window_(window),
      run_(context.paths, &context.keyring),
      change_(context.paths, &context.keyring) {
  connect(&run_, &AccountSyncRun::accountStarted, this, &AccountUpdates::accountStarted);
  connect(&run_, &AccountSyncRun::accountDone, this, [this](int index, int count, const SyncReport& report) {
    const FeedErrorChanges marks = AccountFailures::of(runIds_.value(index), report);
    if (!marks.isEmpty()) {
      ++synced_;
      if (report.failed) ++failed_;
    }
    if (report.failed && failure_.isEmpty()) failure_ = report.error.description;
    // The account's node is marked (or no longer) as a failed feed's is,
    // and the mark is kept for the next start and the command line.
    if (ReadingController* reading = window_.reading()) reading->failures().apply(marks);
    const AppPaths paths = context_.paths;
    context_.checks.runOnStore(paths.file(FeedErrors::kFileName), this,
                               [paths, marks] { (void)AccountFailures::record(paths, marks); });
    // The server's tree may have changed: the account's nodes follow, and
    // what came in shows in the counts and the open viewers.
    if (CategoryTreeWidget* tree = window_.tvCategories()) tree->LoadCategories();
    for (frmViewFeed* viewer : window_.viewers()) viewer->reading().reloadStored();
    emit accountDone(index, count);
  });
  connect(&run_, &AccountSyncRun::finished, this, [this] {
    emit finished();
    nextChange();
  });
  connect(&change_, &AccountFeedChange::finished, this, [this](const ErrorInfo& error, const QString& remoteFeedId) {
    const ChangeDone done = std::exchange(changeDone_, {});
    if (done) done(error, remoteFeedId);
    nextChange();
  });
}

QStringList AccountUpdates::allAccounts() const {
  QStringList ids;
  for (const Account& account : AccountsFile(context_.paths).load().valueOr({})) ids << account.id;
  return ids;
}

QString AccountUpdates::accountOf(const QTreeWidgetItem* node) const {
  if (!CategoryTreeWidget::inAccount(node)) return {};
  while (node->parent()) node = node->parent();
  // The account's node is named after it; names are unique.
  const std::vector<Account> accounts = AccountsFile(context_.paths).load().valueOr({});
  const Account* account = AccountsFile::byName(accounts, node->text(0));
  return account ? account->id : QString();
}

bool AccountUpdates::start(const QStringList& accountIds) {
  // A change on the server writes the files a sync writes.
  if (change_.isRunning() || !pending_.empty()) return false;
  failure_.clear();
  synced_ = 0;
  failed_ = 0;
  context_.settings.LoadRetentionSettings();
  const RetentionPolicy retention{context_.settings.retentionKeep, context_.settings.retentionDays,
                                  context_.settings.retentionIncludeUnread};
  if (!run_.start(accountIds, {retention, false})) return false;
  runIds_ = accountIds;
  return true;
}

void AccountUpdates::change(const QString& accountId, std::function<void(AccountActions&)> work, ChangeDone done) {
  pending_.push_back({accountId, std::move(work), std::move(done)});
  nextChange();
}

void AccountUpdates::nextChange() {
  if (run_.isRunning() || change_.isRunning() || pending_.empty()) return;
  Pending next = std::move(pending_.front());
  pending_.pop_front();
  changeDone_ = std::move(next.done);
  change_.run(next.accountId, next.work);
}

}  // namespace tidewell
