#include "app/ui/AccountUpdates.h"

#include "app/AppContext.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeds/ui/ViewerReading.h"
#include "feeds/ui/frmViewFeed.h"
#include "sync/AccountsFile.h"

namespace tidewell {

AccountUpdates::AccountUpdates(AppContext& context, frmMain& window)
    : QObject(&window), context_(context), window_(window), run_(context.paths, &context.keyring) {
  connect(&run_, &AccountSyncRun::accountStarted, this, &AccountUpdates::accountStarted);
  connect(&run_, &AccountSyncRun::accountDone, this, [this](int index, int count, const SyncReport& report) {
    if (report.failed && failure_.isEmpty()) failure_ = report.error.description;
    // The server's tree may have changed: the account's nodes follow, and
    // what came in shows in the counts and the open viewers.
    if (CategoryTreeWidget* tree = window_.tvCategories()) tree->LoadCategories();
    for (frmViewFeed* viewer : window_.viewers()) viewer->reading().reloadStored();
    emit accountDone(index, count);
  });
  connect(&run_, &AccountSyncRun::finished, this, &AccountUpdates::finished);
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
  failure_.clear();
  context_.settings.LoadRetentionSettings();
  const RetentionPolicy retention{context_.settings.retentionKeep, context_.settings.retentionDays,
                                  context_.settings.retentionIncludeUnread};
  return run_.start(accountIds, {retention, false});
}

}  // namespace tidewell
