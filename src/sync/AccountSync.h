#pragma once

#include "core/AppPaths.h"
#include "feeds/RetentionPolicy.h"
#include "sync/AccountMirror.h"
#include "sync/SyncBackend.h"
#include "sync/SyncReport.h"

#include <QLockFile>
#include <QObject>

#include <memory>

namespace tidewell {

struct AccountSyncOptions {
  // The limits of a feed without its own choice, as for local feeds.
  RetentionPolicy retention;
  // Compare every article's state, whatever the server can say changed.
  bool fullCheck = false;
};

// One sync of one account, asynchronous: start() returns at once and
// finished() follows once, later. In order: sign in; send the queued local
// changes (the server then holds them, so they win over what it had: they are
// the later change); read the server's categories and feeds; store the
// articles new since the last sync (every article of a feed new to the
// account); compare read and starred state and bring the server's changes to
// the local items (except where a change made meanwhile is queued); sign out.
// Each step saves what it learnt, so a sync stopped anywhere (the server gone,
// the process killed) loses nothing and the next one goes on from there.
// Only one sync of an account runs at a time, across processes.
class AccountSync : public QObject {
  Q_OBJECT

 public:
  AccountSync(AppPaths paths, QString accountId, SyncBackend& backend, AccountSyncOptions options = {},
              QObject* parent = nullptr);
  ~AccountSync() override;

  void start();
  // Stops at once; finished() reports the stop.
  void abort();
  bool isRunning() const { return running_; }

 signals:
  // What the sync does now ("Sending changes", "Reading feeds", "Storing
  // articles", "Comparing states"), for a progress display.
  void progress(const QString& step);
  void finished(const tidewell::SyncReport& report);

 private:
  void sendChanges();
  void readTree();
  void readNewArticles();
  void readNewFeeds(size_t index);
  void compareStates();
  void readMissed(const std::vector<QString>& ids);
  void signOut();
  void fail(const ErrorInfo& error);
  void finish();

  AppPaths paths_;
  QString accountId_;
  SyncBackend& backend_;
  AccountSyncOptions options_;
  AccountMirror mirror_;
  std::unique_ptr<QLockFile> lock_;
  SyncReport report_;
  RemoteTree tree_;
  std::vector<QString> newFeeds_;
  size_t sentCount_ = 0;
  // The look for new articles started from no cursor: every article came.
  bool everyArticle_ = false;
  // Every article's state was compared (or came with it).
  bool full_ = false;
  bool running_ = false;
  // Raised by abort() and by the destructor: answers still coming are ignored.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell
