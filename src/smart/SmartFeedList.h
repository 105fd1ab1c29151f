#pragma once

#include "core/Result.h"

#include <QString>

#include <vector>

namespace tidewell {

// A saved search that the tree shows as a feed of its own.
struct SmartFeed {
  QString name;
  QString query;  // the search language's text
  bool operator==(const SmartFeed&) const = default;
};

// The smart feeds, in the user's order, in SmartFeeds.xml beside feeds.fdb:
//   <smartfeeds><smart name="Harbour">harbour -is:read</smart>...</smartfeeds>
// Older versions do not know the file and leave it alone. Names are unique
// without regard to case; a query is kept only when it parses.
class SmartFeedList {
 public:
  explicit SmartFeedList(QString path) : path_(std::move(path)) {}
  static QString fileName();  // "SmartFeeds.xml"

  // Empty when the file is missing; a failure when it is not one of ours.
  Result<std::vector<SmartFeed>> load() const;

  // Each change loads the file, changes it and saves it; a refusal says why
  // (error.description) and changes nothing.
  Status add(const SmartFeed& feed) const;
  Status remove(const QString& name) const;
  // Gives the feed a new name, a new query, or both (an empty text keeps what it had).
  Status change(const QString& name, const QString& newName, const QString& newQuery) const;

  // The feed of that name (case ignored); nothing when there is none.
  static const SmartFeed* find(const std::vector<SmartFeed>& feeds, const QString& name);

 private:
  Status save(const std::vector<SmartFeed>& feeds) const;
  QString path_;
};

}  // namespace tidewell
