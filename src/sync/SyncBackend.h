#pragma once

#include "core/Result.h"
#include "sync/RemoteModel.h"

#include <functional>

namespace tidewell {

// One kind of sync server (Tiny Tiny RSS; the Google Reader API could be
// another): the operations a sync and the account commands need, each
// asynchronous. done is always called later, once, from the event loop;
// failures come as Results whose ErrorInfo says what went wrong in words for
// the user. The engine above knows nothing of the server's protocol.
class SyncBackend {
 public:
  template <typename T>
  using Done = std::function<void(Result<T>)>;
  using StatusDone = std::function<void(Status)>;

  virtual ~SyncBackend() = default;

  virtual void signIn(StatusDone done) = 0;
  virtual void signOut(StatusDone done) = 0;
  virtual void fetchTree(Done<RemoteTree> done) = 0;
  // Every article newer than cursor ("" = none yet) in any feed.
  virtual void fetchNewArticles(const QString& cursor, Done<ArticleBatch> done) = 0;
  // Every article of one feed (a feed new to the account).
  virtual void fetchFeedArticles(const QString& feedId, Done<ArticleBatch> done) = 0;
  // The articles with these ids, wherever they are.
  virtual void fetchArticles(const std::vector<QString>& ids, Done<ArticleBatch> done) = 0;
  virtual void fetchStates(const StateQuery& query, Done<RemoteStates> done) = 0;
  virtual void sendStates(const std::vector<RemoteStateChange>& changes, StatusDone done) = 0;
  // Subscribes url in the category (id "" = none); gives the new feed's id.
  virtual void subscribe(const QString& url, const QString& categoryId, Done<QString> done) = 0;
  virtual void unsubscribe(const QString& feedId, StatusDone done) = 0;
  // Puts the feed into another category; gives its id afterwards (a server
  // that can only subscribe again gives a new one).
  virtual void moveFeed(const RemoteFeed& feed, const QString& categoryId, Done<QString> done) = 0;
  // Asks the server to fetch the feed now.
  virtual void refreshFeed(const QString& feedId, StatusDone done) = 0;
  // Stops what runs; its done is not called.
  virtual void abort() = 0;
};

}  // namespace tidewell
