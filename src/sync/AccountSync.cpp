/*
 * Runs one account sync as a chain of callbacks. Each step saves its results through the mirror
 * before starting the next. Any failure goes through fail(), and every path ends in finish(),
 * which emits finished once. Each callback captures the alive_ flag current when it was issued,
 * and finish swaps in a new flag, so answers to an ended or destroyed sync are dropped. A
 * per-account lock file keeps a second sync, in this process or another, from running.
 */
#include "sync/AccountSync.h"

#include "sync/ChangeJournal.h"
#include "sync/SyncError.h"
#include "sync/SyncFiles.h"
#include "sync/SyncTexts.h"

#include <QDir>
#include <QTimer>

namespace tidewell {

AccountSync::AccountSync(AppPaths paths, QString accountId, SyncBackend& backend, AccountSyncOptions options,
                         QObject* parent)
    : QObject(parent),
      paths_(paths),
      accountId_(accountId),
      backend_(backend),
      options_(options),
      mirror_(std::move(paths), std::move(accountId), options.retention) {}

AccountSync::~AccountSync() {
  // A running request is aborted; any answer still arriving sees the cleared flag and returns.
  if (running_) backend_.abort();
  *alive_ = false;
}

void AccountSync::start() {
  // A second start while running is ignored. report_ and full_ are reset for each new run.
  if (running_) return;
  running_ = true;
  report_ = {};
  full_ = false;
  // Everything else reports from the event loop; so does a start that fails.
  QTimer::singleShot(0, this, [this] {
    if (Status loaded = mirror_.load(); !loaded) return fail(loaded.error());
    report_.account = mirror_.account().name;
    QDir().mkpath(SyncFiles::accountFolder(paths_, accountId_));
    lock_ = std::make_unique<QLockFile>(SyncFiles::syncLockFile(paths_, accountId_));
    // tryLock(0) does not wait: a lock held by another sync of this account ends this one as Busy.
    if (!lock_->tryLock(0)) {
      lock_.reset();
      return fail({static_cast<int>(SyncError::Busy), report_.account, sync_text::busy(report_.account)});
    }
    emit progress(QStringLiteral("Signing in"));
    backend_.signIn([this, alive = alive_](Status signedIn) {
      if (!*alive) return;
      if (!signedIn) return fail(signedIn.error());
      sendChanges();
    });
  });
}

void AccountSync::abort() {
  if (!running_) return;
  backend_.abort();
  // Stopped by the user, who needs no message about it.
  fail({static_cast<int>(SyncError::Stopped), report_.account, QString()});
}

void AccountSync::sendChanges() {
  ChangeJournal journal(SyncFiles::journalFile(paths_, accountId_));
  Result<std::vector<LocalChange>> queued = journal.read();
  if (!queued) return fail({static_cast<int>(SyncError::LocalFiles), report_.account, queued.error().description});
  // sentCount_ counts the journal entries read, not the merged changes, so exactly those entries
  // are dropped afterwards and entries added during the send stay queued.
  sentCount_ = queued.value().size();
  const std::vector<RemoteStateChange> changes = mirror_.outgoing(queued.value(), &report_.dropped);
  // Only an empty journal skips the server call. Entries that merge to no change still go through
  // sendStates, so they leave the journal.
  if (sentCount_ == 0) return readTree();
  emit progress(QStringLiteral("Sending changes"));
  backend_.sendStates(changes, [this, changes, alive = alive_](Status sent) {
    if (!*alive) return;
    if (!sent) return fail(sent.error());
    mirror_.noteSent(changes, report_);
    // The base first: a crash between the two only sends the same change again.
    if (Status saved = mirror_.saveState(); !saved) return fail(saved.error());
    ChangeJournal journal(SyncFiles::journalFile(paths_, accountId_));
    if (Status dropped = journal.dropFirst(sentCount_); !dropped) {
      return fail({static_cast<int>(SyncError::LocalFiles), report_.account, dropped.error().description});
    }
    readTree();
  });
}

void AccountSync::readTree() {
  emit progress(QStringLiteral("Reading feeds"));
  backend_.fetchTree([this, alive = alive_](Result<RemoteTree> tree) {
    if (!*alive) return;
    if (!tree) return fail(tree.error());
    tree_ = std::move(tree).value();
    // applyTree fills this with the server ids of feeds the account did not have.
    newFeeds_.clear();
    if (Status applied = mirror_.applyTree(tree_, report_, &newFeeds_); !applied) return fail(applied.error());
    if (Status saved = mirror_.saveState(); !saved) return fail(saved.error());
    readNewArticles();
  });
}

void AccountSync::readNewArticles() {
  emit progress(QStringLiteral("Storing articles"));
  const QString cursor = mirror_.state().cursor;
  // An empty cursor asks for every article; everyArticle_ then makes readNewFeeds and
  // compareStates skip their fetches.
  everyArticle_ = cursor.isEmpty();
  backend_.fetchNewArticles(cursor, [this, alive = alive_](Result<ArticleBatch> batch) {
    if (!*alive) return;
    if (!batch) return fail(batch.error());
    if (Status stored = mirror_.storeArticles(batch.value().articles, report_); !stored) return fail(stored.error());
    // The cursor is saved together with the stored articles, so the next sync resumes after this
    // batch even if a later step fails.
    mirror_.setCursor(batch.value().cursor);
    if (Status saved = mirror_.saveState(); !saved) return fail(saved.error());
    readNewFeeds(0);
  });
}

void AccountSync::readNewFeeds(size_t index) {
  // A feed new to the account brings every article it has, not only the new
  // ones (on the first sync the cursor was empty: everything came already).
  if (index >= newFeeds_.size() || everyArticle_) return compareStates();
  // Feeds are fetched one at a time, each callback starting the next index. With two new feeds,
  // indexes 0 and 1 fetch, then 2 reaches compareStates.
  backend_.fetchFeedArticles(newFeeds_[index], [this, index, alive = alive_](Result<ArticleBatch> batch) {
    if (!*alive) return;
    if (!batch) return fail(batch.error());
    if (Status stored = mirror_.storeArticles(batch.value().articles, report_); !stored) return fail(stored.error());
    if (Status saved = mirror_.saveState(); !saved) return fail(saved.error());
    readNewFeeds(index + 1);
  });
}

void AccountSync::compareStates() {
  if (everyArticle_) {
    // Every article came with its state just now: nothing to compare yet.
    full_ = true;
    return readMissed({});
  }
  emit progress(QStringLiteral("Comparing states"));
  // The option is captured when the query is built, so full_ matches the query actually sent.
  const bool full = options_.fullCheck;
  backend_.fetchStates(mirror_.stateQuery(tree_, full), [this, full, alive = alive_](Result<RemoteStates> states) {
    if (!*alive) return;
    if (!states) return fail(states.error());
    // Changes queued while this sync ran are sent by the next one; their
    // articles keep the local state until then.
    Result<std::vector<LocalChange>> pending = ChangeJournal(SyncFiles::journalFile(paths_, accountId_)).read();
    if (!pending) return fail({static_cast<int>(SyncError::LocalFiles), report_.account, pending.error().description});
    const Status applied = mirror_.applyStates(states.value(), pending.value(), report_);
    full_ = full;
    // State is saved before the apply error is checked, so whatever applyStates changed before
    // failing is kept.
    if (Status saved = mirror_.saveState(); !saved) return fail(saved.error());
    if (!applied) return fail(applied.error());
    readMissed(states.value().unknown);
  });
}

void AccountSync::readMissed(const std::vector<QString>& ids) {
  // Unread articles the server lists that never came as new ones.
  backend_.fetchArticles(ids, [this, alive = alive_](Result<ArticleBatch> batch) {
    if (!*alive) return;
    if (!batch) return fail(batch.error());
    if (Status stored = mirror_.storeArticles(batch.value().articles, report_); !stored) return fail(stored.error());
    // Reached only after every earlier step succeeded, so a failed run never notes a sync time.
    mirror_.noteSynced(full_);
    if (Status saved = mirror_.saveState(); !saved) return fail(saved.error());
    signOut();
  });
}

void AccountSync::signOut() {
  // The sign-out status is ignored: a sync that got this far finishes without failure.
  backend_.signOut([this, alive = alive_](Status) {
    if (!*alive) return;
    finish();
  });
}

void AccountSync::fail(const ErrorInfo& error) {
  // finish does nothing once the sync has ended, so a later failure emits nothing more.
  report_.failed = true;
  report_.error = error;
  finish();
}

void AccountSync::finish() {
  if (!running_) return;
  running_ = false;
  *alive_ = false;
  alive_ = std::make_shared<bool>(true);
  // Releasing the lock file lets another sync of this account begin.
  lock_.reset();
  emit finished(report_);
}

}  // namespace tidewell
