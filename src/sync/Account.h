#pragma once

#include <QString>

#include <vector>

namespace tidewell {

// A category as the account's server names it.
struct AccountCategory {
  QString remoteId;
  QString title;
  bool operator==(const AccountCategory&) const = default;
};

// One of the account's feeds: the server's subscription and the local item
// store that holds its articles (Data/<id>.fdb, an ordinary store).
struct AccountFeed {
  QString id;          // the local feed id (36 characters, as feeds.fdb's)
  QString remoteId;    // the server's id of the subscription
  QString categoryId;  // the server's id of its category ("" or "0": none)
  QString title;
  QString url;
  bool operator==(const AccountFeed&) const = default;
};

// An account on a sync server, as accounts.xml keeps it. Its feeds are not in
// feeds.fdb: the local checks never fetch them, the sync brings their
// articles.
struct Account {
  QString id;    // local, stable; names the account's folder Accounts/<id>
  QString kind;  // "ttrss"
  QString name;  // the label shown and typed; unique, case-insensitively
  QString url;   // the server's address
  QString user;
  // The password lives in the keyring; without one, here (scrambled on disk),
  // as the SMTP password does.
  bool passwordInKeyring = false;
  QString storedPassword;
  std::vector<AccountCategory> categories;
  std::vector<AccountFeed> feeds;

  const AccountFeed* feed(const QString& localId) const;
  const AccountFeed* feedByRemoteId(const QString& remoteId) const;
  // The category's title; "" when the server does not name it.
  QString categoryTitle(const QString& remoteId) const;
  // The category with this title (case-insensitively); nullptr when none.
  const AccountCategory* categoryByTitle(const QString& title) const;
};

}  // namespace tidewell
