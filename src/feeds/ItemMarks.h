#pragma once

#include "feeds/FeedItem.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace tidewell {

// What a reader or a rule sets on a stored item beside what its feed sent.
struct ItemMarks {
  bool read = false;
  bool starred = false;
  bool hidden = false;  // removed from every list and count, but still known, so it never comes back as new
  QStringList labels;
  bool operator==(const ItemMarks&) const = default;
};

// What the rules made of one new item before it was stored: its marks, and
// whether it is announced.
struct RuleDecision {
  enum class Notify {
    Default,  // as the feed's announcement says
    Always,   // also when the feed is not announced
    Never,
  };
  ItemMarks marks;
  Notify notify = Notify::Default;
};

// Asked once for every item a merge adds, in the order they are appended and
// before the store is saved, so the item is stored with the rules' marks in
// the same save that stores it: a crash cannot come between the two, and an
// item is new (and so ruled) only once. Called on the check's thread.
using RuleHook = std::function<RuleDecision(const FeedItem& item)>;

// How many of a merge's added items to announce: without rules (no
// decisions) all of them when the feed is announced; with rules those a rule
// told to notify, and when the feed is announced the others that no rule
// silenced, hid or marked read.
inline int AnnouncedItems(const std::vector<RuleDecision>& decisions, int added, bool feedAnnounced) {
  if (decisions.empty()) return feedAnnounced ? added : 0;
  int count = 0;
  for (const RuleDecision& decision : decisions) {
    switch (decision.notify) {
      case RuleDecision::Notify::Always: ++count; break;
      case RuleDecision::Notify::Never: break;
      case RuleDecision::Notify::Default:
        if (feedAnnounced && !decision.marks.hidden && !decision.marks.read) ++count;
        break;
    }
  }
  return count;
}

}  // namespace tidewell
