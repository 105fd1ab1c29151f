#pragma once

#include "sync/SyncBackend.h"
#include "sync/TtrssClient.h"

#include <QObject>

class QNetworkAccessManager;

namespace tidewell {

// A Tiny Tiny RSS server through its JSON API.
//
// Its limits, and how they are met: getHeadlines gives at most 200 articles a
// call, so every list is read page by page with skip (three pages asked for at
// once) until a short page; its
// order has no tie-breaker, so a list whose pages repeated an article (and so
// left another out) is read again in other orders until every article is
// there. New articles are those with an id above the cursor (since_id, in
// every feed at once: ids grow as the server stores articles). Read and starred
// state has no "changed since": the starred list is read whole; for unread,
// the articles read in the last day (the "Recently read" feed) are read up to
// the first page that holds nothing the base counts as unread, and a feed's
// unread list is read whole only when the server's unread count for it differs
// from what that leaves expected (or every feed's, when the last sync is a day
// old or a full comparison is asked for).
//
// The API can neither rename a feed nor move it: moving subscribes the address
// again in the other category after unsubscribing it (the server keeps the
// articles' ids; its starred ones stay in its Archived feed).
class TtrssBackend : public QObject, public SyncBackend {
  Q_OBJECT

 public:
  TtrssBackend(QNetworkAccessManager* manager, TtrssEndpoint endpoint, QObject* parent = nullptr);

  TtrssClient& client() { return client_; }

  void signIn(StatusDone done) override;
  void signOut(StatusDone done) override;
  void fetchTree(Done<RemoteTree> done) override;
  void fetchNewArticles(const QString& cursor, Done<ArticleBatch> done) override;
  void fetchFeedArticles(const QString& feedId, Done<ArticleBatch> done) override;
  void fetchArticles(const std::vector<QString>& ids, Done<ArticleBatch> done) override;
  void fetchStates(const StateQuery& query, Done<RemoteStates> done) override;
  void sendStates(const std::vector<RemoteStateChange>& changes, StatusDone done) override;
  void subscribe(const QString& url, const QString& categoryId, Done<QString> done) override;
  void unsubscribe(const QString& feedId, StatusDone done) override;
  void moveFeed(const RemoteFeed& feed, const QString& categoryId, Done<QString> done) override;
  void refreshFeed(const QString& feedId, StatusDone done) override;
  void abort() override;

  // Articles per getHeadlines call (the server's cap).
  static constexpr int kPageSize = 200;

  using Headlines = std::vector<QJsonObject>;
  // Every headline getHeadlines gives for request (skip and limit set here).
  // stop, when given, is asked after each page whether enough was read.
  void pageHeadlines(const QJsonObject& request, Done<Headlines> done,
                     std::function<bool(const Headlines& page)> stop = {});

 private:
  ErrorInfo badAnswer(const QString& operation) const;

  TtrssClient client_;
};

}  // namespace tidewell
