/*
 * Linear lookups over an account's feeds and categories that return the first match. Feed ids are
 * compared exactly and category titles case-insensitively, giving nullptr, or an empty title, when
 * nothing matches.
 */
#include "sync/Account.h"

namespace tidewell {

const AccountFeed* Account::feed(const QString& localId) const {
  for (const AccountFeed& f : feeds) {
    if (f.id == localId) return &f;
  }
  return nullptr;
}

const AccountFeed* Account::feedByRemoteId(const QString& remoteId) const {
  for (const AccountFeed& f : feeds) {
    if (f.remoteId == remoteId) return &f;
  }
  return nullptr;
}

QString Account::categoryTitle(const QString& remoteId) const {
  for (const AccountCategory& c : categories) {
    if (c.remoteId == remoteId) return c.title;
  }
  return {};
}

const AccountCategory* Account::categoryByTitle(const QString& title) const {
  for (const AccountCategory& c : categories) {
    if (c.title.compare(title, Qt::CaseInsensitive) == 0) return &c;
  }
  return nullptr;
}

}  // namespace tidewell
