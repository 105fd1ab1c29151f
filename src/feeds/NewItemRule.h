#pragma once

#include "feeds/FeedItem.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstddef>
#include <vector>

namespace tidewell {

// Which items of one download a store takes, and in what order. Every check
// (a viewer's, the scheduled run, Update All, the command line, an import)
// decides through this one rule.
//
// An item is new when its identity (ItemIdentity) is not known: neither
// stored nor remembered as removed by the user or by retention. Its date
// plays no part in that, so items dated alike, listed oldest first, dated
// before an earlier check or undated are all stored. Within one download
// only the first item of an identity counts.
//
// The new items are appended in date order, oldest first, the items of one
// date in reverse document order (feeds list newest first); an undated item
// sorts as the moment it was first seen.
struct NewItemDecision {
  std::vector<std::size_t> added;  // indexes into the parsed items, in append order
  std::vector<QString> sortKeys;   // the date key each added item sorts by (the check's time when undated)
  QString latestKey;               // the newest date key seen, for readers that still go by it
  int overLimit = 0;               // new items left out past the limit (the oldest ones)
};

class NewItemRule {
 public:
  // How many items one check takes from one feed at most.
  static constexpr int kDefaultLimit = 10000;

  // known: identities of the stored items and of the removed ones still
  // remembered. storedLatest: the store's latest id (kept unless a later key
  // is seen). A date key more than a day past checkTime (time zones) counts as
  // checkTime for the latest key, so one item dated in the far future does not
  // carry it away.
  static NewItemDecision decide(const FeedItems& parsed, const QSet<QString>& known, const QString& storedLatest,
                                const QDateTime& checkTime, int limit = kDefaultLimit);

  // The check's time as a date key (UTC), what undated items sort by.
  static QString momentKey(const QDateTime& time);
  // Date keys as numbers of any length: negative, zero or positive.
  static int compareKeys(const QString& a, const QString& b);
  static bool isKey(const QString& text);
};

}  // namespace tidewell
