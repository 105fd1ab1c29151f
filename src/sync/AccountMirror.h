#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"
#include "feeds/RetentionPolicy.h"
#include "sync/Account.h"
#include "sync/ChangeJournal.h"
#include "sync/RemoteModel.h"
#include "sync/SyncReport.h"
#include "sync/SyncState.h"

#include <vector>

namespace tidewell {

// The local copy of one account: its tree in accounts.xml, its articles as
// items in ordinary item stores (written through ItemStore, read and starred
// state included), and the sync state that ties each article to its item.
// Applies what a server says to that copy and turns queued local changes into
// what the server is sent; knows nothing of any server's protocol.
class AccountMirror {
 public:
  AccountMirror(AppPaths paths, QString accountId, RetentionPolicy retention);

  // Reads the account and its sync state; fails when either cannot be read.
  Status load();
  const Account& account() const { return account_; }
  const SyncState& state() const { return state_; }
  void setCursor(const QString& cursor);
  // The sync ended now (after comparing every article's state, when full).
  void noteSynced(bool full);
  // Writes the sync state when something in it changed since it was read or written.
  Status saveState();

  // The queued changes as the server takes them: the last change of an
  // article's field wins; changes of items no article is kept for are
  // counted in dropped.
  std::vector<RemoteStateChange> outgoing(const std::vector<LocalChange>& changes, int* dropped) const;
  // The server took these: they are what both sides now agree on.
  void noteSent(const std::vector<RemoteStateChange>& changes, SyncReport& report);

  // Makes the account's categories and feeds the server's (a feed gone from
  // the server loses its local items); the server ids of feeds new to the
  // account are put in newFeeds.
  Status applyTree(const RemoteTree& tree, SyncReport& report, std::vector<QString>* newFeeds);
  // Stores articles the account does not keep yet, each feed's in one save;
  // articles of feeds the account does not have are passed over.
  Status storeArticles(const std::vector<RemoteArticle>& articles, SyncReport& report);
  StateQuery stateQuery(const RemoteTree& tree, bool full) const;
  // Brings the server's states to the local items, except for articles with a
  // change still queued (pending), which the next sync sends.
  Status applyStates(const RemoteStates& states, const std::vector<LocalChange>& pending, SyncReport& report);

  // The account's local feed gets another server id (a move that subscribed again).
  Status renumberFeed(const QString& localFeedId, const QString& remoteId, const QString& categoryId);
  // The feed leaves the account with its items (it was unsubscribed).
  Status removeFeed(const QString& localFeedId);
  // After the feed was subscribed again: its articles the server keeps under
  // it are kept; the others are detached (their read state is the local one
  // from now on). Gives the read marks the server must be sent again.
  std::vector<RemoteStateChange> reattach(const QString& localFeedId, const std::vector<RemoteArticle>& kept);

 private:
  ErrorInfo filesError(const QString& description) const;
  // Articles whose items are no longer stored (retention, a deleted item).
  void markGone(const QString& feedId);

  AppPaths paths_;
  QString accountId_;
  RetentionPolicy retention_;
  Account account_;
  SyncState state_;
  bool dirty_ = false;
};

}  // namespace tidewell
