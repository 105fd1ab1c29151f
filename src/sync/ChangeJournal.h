#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace tidewell {

// A read mark or a star made in Tidewell on one of an account's items.
enum class LocalChangeKind { Read, Unread, Star, Unstar };

struct LocalChange {
  QDateTime at;  // when it was made (UTC, milliseconds)
  QString feedId;
  QString itemId;
  int occurrence = 0;
  LocalChangeKind kind = LocalChangeKind::Read;
  bool operator==(const LocalChange&) const = default;
};

// The account's queue of local changes not yet sent (Accounts/<id>/changes.log).
// Appending is the only write made while reading: one line per change,
// written and flushed to the disk (fsync) before the call returns, so a
// change survives a crash or kill -9 the moment it is recorded. A line cut
// short by a crash while it was written is not a change and is passed over.
// Sent changes are taken off the front by rewriting the rest atomically.
// Appends and that rewrite hold the journal's lock.
//   <UTC time>\t<feed id>\t<occurrence>\t<read|unread|star|unstar>\t<item id>\n
class ChangeJournal {
 public:
  explicit ChangeJournal(QString path);

  const QString& path() const { return path_; }

  Status append(const std::vector<LocalChange>& changes);
  // The changes in the order they were made; none when the file is missing.
  Result<std::vector<LocalChange>> read() const;
  // Forgets the first count changes (those that were sent).
  Status dropFirst(size_t count);

  static QString kindName(LocalChangeKind kind);

 private:
  QString path_;
};

}  // namespace tidewell
