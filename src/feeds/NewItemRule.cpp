/*
 * Picks the items of one download that a store takes, and the order it appends them in. decide
 * checks each parsed item's identity against the known set and against identities taken earlier in
 * the same download. In the same pass it tracks the newest date key. It then sorts the fresh items
 * oldest first and drops the oldest ones past the limit. Date keys are digit strings that
 * compareKeys orders as numbers of any length.
 */
#include "feeds/NewItemRule.h"

#include "feeds/FeedDates.h"
#include "feeds/ItemIdentity.h"

#include <algorithm>

namespace tidewell {

namespace {

// The digits without leading zeros, so keys of any length compare as numbers.
QStringView significant(const QString& key) {
  qsizetype first = 0;
  while (first < key.size() - 1 && key.at(first) == QLatin1Char('0')) ++first;
  return QStringView(key).mid(first);
}

}  // namespace

bool NewItemRule::isKey(const QString& text) {
  if (text.isEmpty()) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

int NewItemRule::compareKeys(const QString& a, const QString& b) {
  const QStringView x = significant(a);
  const QStringView y = significant(b);
  // A longer significant part is the bigger number ("100" beats "99"). At equal length a plain
  // text comparison orders digit strings correctly.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

QString NewItemRule::momentKey(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

NewItemDecision NewItemRule::decide(const FeedItems& parsed, const QSet<QString>& known, const QString& storedLatest,
                                    const QDateTime& checkTime, int limit) {
  NewItemDecision decision;
  const QString now = momentKey(checkTime);
  const QString bound = momentKey(checkTime.toUTC().addDays(1));
  const QString stored = storedLatest.trimmed();
  // A stored latest id that is not a key, or lies past the bound, is dropped, so the first date
  // key found replaces it.
  if (isKey(stored) && compareKeys(stored, bound) <= 0) decision.latestKey = stored;

  struct Candidate {
    std::size_t index;
    QString key;
  };
  std::vector<Candidate> fresh;
  QSet<QString> taken;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const FeedItem& item = parsed[i];
    const QString key = DateKey(item);
    // This runs for every dated item, including ones already known, so the latest key can move
    // even when nothing is added.
    if (isKey(key)) {
      const QString latest = compareKeys(key, bound) > 0 ? now : key;
      if (decision.latestKey.isEmpty() || compareKeys(latest, decision.latestKey) > 0) decision.latestKey = latest;
    }
    const QString identity = ItemIdentity::of(item);
    if (known.contains(identity) || taken.contains(identity)) continue;
    // A linkless item stored before identities were kept is known by its content alone.
    if (item.id.isEmpty() && known.contains(ItemIdentity::ofContent(item))) continue;
    taken.insert(identity);
    // An undated item sorts as the check's moment.
    fresh.push_back({i, isKey(key) ? key : now});
  }
  // Oldest first; within one date the item listed later first, so the
  // document's first item of a date stays the newest.
  std::stable_sort(fresh.begin(), fresh.end(), [](const Candidate& a, const Candidate& b) {
    const int order = compareKeys(a.key, b.key);
    // At equal keys the higher index goes first, so the document's first item of a date ends up
    // appended last.
    return order != 0 ? order < 0 : a.index > b.index;
  });
  // A negative limit means no limit. Because the list is sorted oldest first, the erase removes
  // the oldest: with 12 fresh items and a limit of 10, the first 2 go and overLimit is 2.
  if (limit >= 0 && static_cast<qsizetype>(fresh.size()) > limit) {
    decision.overLimit = static_cast<int>(fresh.size()) - limit;
    fresh.erase(fresh.begin(), fresh.begin() + decision.overLimit);
  }
  decision.added.reserve(fresh.size());
  decision.sortKeys.reserve(fresh.size());
  for (Candidate& candidate : fresh) {
    decision.added.push_back(candidate.index);
    decision.sortKeys.push_back(std::move(candidate.key));
  }
  return decision;
}

}  // namespace tidewell
