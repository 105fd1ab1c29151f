#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace tidewell {

// One of the server's articles as the last sync left it: the local item that
// holds it and the read and starred state both sides had then (the base a
// later change on either side is measured against).
struct SyncedArticle {
  QString feedId;  // the local feed
  QString itemId;  // the stored item's id; items sharing it are told apart by the article ids' order
  bool unread = true;
  bool starred = false;
  // The local item was removed (retention, a deleted item); the article is
  // remembered so that it is not fetched again.
  bool gone = false;
  // The server keeps it in none of the account's feeds any more (the feed was
  // subscribed again elsewhere): its read state is no longer compared.
  bool detached = false;
  bool operator==(const SyncedArticle&) const = default;
};

// What an account's syncs remember between runs (Accounts/<id>/sync.xml):
//   <sync cursor=".." synced=".." full="..">
//     <feed id="<local id>"><a id="<article>" i="<item id>" u="1" s="0" [g="1"] [d="1"]/>...</feed>
//   </sync>
// Written whole and atomically after each step of a sync.
class SyncState {
 public:
  QString cursor;                          // where the next look for new articles starts (the backend's own form)
  QDateTime lastSync;                      // when the last sync ended
  QDateTime lastFullCheck;                 // when every article's state was last compared
  QHash<QString, SyncedArticle> articles;  // by the server's article id

  // A missing file gives the state of an account never synced.
  static Result<SyncState> load(const QString& path);
  Status save(const QString& path) const;

  // Article ids compared as numbers when both are numbers (the order the
  // server made them in), else as text.
  static bool articleLess(const QString& a, const QString& b);
};

}  // namespace tidewell
