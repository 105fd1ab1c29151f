#pragma once

#include "feeds/FeedItem.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

namespace tidewell {

// What a sync server holds, in terms every kind of server can give. Ids are
// the server's own, as text.

struct RemoteCategory {
  QString id;
  QString title;
};

struct RemoteFeed {
  QString id;
  QString title;
  QString url;
  QString categoryId;  // "" or "0": in no category
  int unread = -1;     // the server's count of unread articles; -1 when it does not say
};

struct RemoteTree {
  std::vector<RemoteCategory> categories;
  std::vector<RemoteFeed> feeds;
};

struct RemoteArticle {
  QString id;
  QString feedId;
  bool unread = true;
  bool starred = false;
  // Title, link, date, body and enclosure as a stored item takes them (the
  // author, when named, opens the body).
  FeedItem item;
};

struct ArticleBatch {
  std::vector<RemoteArticle> articles;
  QString cursor;  // where the next look for new articles starts
};

// One local change as the server takes it.
enum class RemoteField { Unread, Starred };
struct RemoteStateChange {
  QString articleId;
  RemoteField field = RemoteField::Unread;
  bool value = false;
};

// What a sync knows when it asks for the articles' states, so that a server
// that can say what changed is asked only about that.
struct StateQuery {
  struct Base {
    QString feedId;  // the server's feed id
    bool unread = true;
    bool starred = false;
    bool detached = false;  // in none of the feeds: its read state is not compared
  };
  QHash<QString, Base> base;  // every article the account keeps, by id, as both sides last agreed
  RemoteTree tree;            // as just fetched (with its unread counts)
  QDateTime lastSync;         // invalid: never
  bool full = false;          // compare every article, whatever the server could tell
};

// The server's word on articles' states: every article named here has the
// state given; articles not named are as in the query's base.
struct RemoteStates {
  QHash<QString, bool> unread;
  QHash<QString, bool> starred;
  // Articles the server listed that the query did not know (missed before):
  // their ids, for a later fetch.
  std::vector<QString> unknown;
};

}  // namespace tidewell
