#pragma once

#include <QString>

namespace tidewell {

// A title as a reader sees it. Stores keep titles as the feed sent them,
// which may be HTML (an ATOM title of type html or xhtml, escaped markup or
// references in an RSS title); wherever a title shows (the list, the tree,
// tabs, notifications, search, export, the e-mail subject) it goes through
// text(): tags removed, references decoded once, blank runs as one blank,
// control characters and the direction controls that can disguise a name
// ("Invoice \u202Efdp.exe") removed, and long titles cut with an ellipsis.
// Linear in the title's length, and bounded however long the title is.
class ItemTitle {
 public:
  // How much of a stored title is read at all, and how much is shown.
  static constexpr qsizetype kMostRead = qsizetype{64} * 1024;
  static constexpr qsizetype kMostShown = 2000;

  static QString text(const QString& stored);
  // A plain-text name (a feed's, a category's) cleaned the same way, without
  // treating it as HTML.
  static QString plain(const QString& name);
};

}  // namespace tidewell
