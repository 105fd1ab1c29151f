#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"
#include "sync/AccountMirror.h"
#include "sync/SyncBackend.h"

#include <QObject>

#include <memory>

namespace tidewell {

// What a reader does to an account's subscriptions, done on its server:
// subscribe an address, unsubscribe a feed, move a feed to another of the
// server's categories. Asynchronous: one operation per object, finished()
// follows once. Categories are named by title; the server's API cannot make
// new ones, so only those it has are taken.
class AccountActions : public QObject {
  Q_OBJECT

 public:
  AccountActions(AppPaths paths, QString accountId, SyncBackend& backend, QObject* parent = nullptr);
  ~AccountActions() override;

  // Subscribes url in the category titled category ("" for none); finished()
  // gives the server's id of the feed. The next sync brings its articles.
  void subscribe(const QString& url, const QString& category);
  // Unsubscribes the account's feed (by its local id) and removes it here with its items.
  void unsubscribe(const QString& feedId);
  // Moves the account's feed to the category titled category ("" for none).
  void move(const QString& feedId, const QString& category);

 signals:
  // error.number is 0 on success; remoteFeedId names the feed afterwards.
  void finished(const tidewell::ErrorInfo& error, const QString& remoteFeedId);

 private:
  bool prepare();
  // The remote id of the category titled title; false (and finished) when the account has none.
  bool categoryId(const QString& title, QString* id);
  void done(const ErrorInfo& error, const QString& remoteFeedId = {});

  AppPaths paths_;
  QString accountId_;
  SyncBackend& backend_;
  AccountMirror mirror_;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell
