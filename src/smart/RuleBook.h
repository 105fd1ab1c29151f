#pragma once

#include "core/AppPaths.h"
#include "feeds/ItemMarks.h"

#include <QString>

#include <memory>

namespace tidewell {

// Hands every check the rules as they are when its first new item comes:
// Rules.xml and the feeds' names and categories (for feed: and category:)
// are read on the check's own thread, and read again only when the files
// changed, so a check without new items reads nothing and the window's
// thread never does. Copies share what was read; hooks outlive the book.
class RuleBook {
 public:
  explicit RuleBook(const AppPaths& paths);

  // What a check of that feed gives its store (FeedCheckRequest::rules).
  RuleHook hookFor(const QString& feedId) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tidewell
