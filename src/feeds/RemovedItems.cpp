/*
 * Keeps a "removed" element under a feed's data node that lists the identities of items taken out
 * of the store, each with the yyyyMMdd day it was last seen. remember adds an entry or re-dates
 * it, using a map from identity to node that is built on first use. refresh re-dates the entries
 * the feed still carries and prunes the rest, and it clears that map first because pruning removes
 * nodes. addTo copies every listed identity into a set.
 */
#include "feeds/RemovedItems.h"

#include "feeds/FeedXml.h"
#include "feeds/ItemIdentity.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tidewell {

namespace {

const char* const kElement = "removed";
const char* const kEntry = "r";
const char* const kDayFormat = "yyyyMMdd";

QByteArray dayText(const QDate& day) { return day.toString(QLatin1String(kDayFormat)).toLatin1(); }

QDate dayOf(const pugi::xml_node& entry) {
  return QDate::fromString(QString::fromLatin1(entry.attribute("seen").value()), QLatin1String(kDayFormat));
}

bool isEntry(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), kEntry) == 0;
}

}  // namespace

RemovedItems::RemovedItems(pugi::xml_node data) : data_(data) {}

QString RemovedItems::identityOf(const pugi::xml_node& item) {
  // The item's first attribute, whichever it is, comes first, then "key", then an identity derived
  // from the title, date and body.
  QString id = FeedXml::value(item.first_attribute().value());
  if (!id.isEmpty()) return id;
  QString key = FeedXml::value(item.attribute("key").value());
  if (!key.isEmpty()) return key;
  // The body is the content element where the store kept one apart from the description.
  QString body = FeedXml::text(FeedXml::child(item, "content"));
  if (body.isEmpty()) body = FeedXml::text(FeedXml::child(item, "desc"));
  return ItemIdentity::ofContent(FeedXml::text(FeedXml::child(item, "title")),
                                 FeedXml::text(FeedXml::child(item, "date")), body);
}

pugi::xml_node RemovedItems::element(bool create) {
  pugi::xml_node found = FeedXml::child(data_, kElement);
  // The element is made only when asked and when data_ is a real node; otherwise the null result
  // makes remember do nothing.
  if (!found && create && data_) found = data_.append_child(kElement);
  return found;
}

void RemovedItems::addTo(QSet<QString>& known) const {
  const pugi::xml_node list = FeedXml::child(data_, kElement);
  for (pugi::xml_node entry = list.first_child(); entry; entry = entry.next_sibling()) {
    if (isEntry(entry)) known.insert(FeedXml::value(entry.attribute("id").value()));
  }
}

void RemovedItems::remember(const pugi::xml_node& item, const QDate& day) {
  const QString identity = identityOf(item);
  pugi::xml_node list = element(true);
  if (!list) return;
  if (!indexed_) {
    // Retention may take many items at once: one walk, not one per item.
    for (pugi::xml_node entry = list.first_child(); entry; entry = entry.next_sibling()) {
      if (isEntry(entry)) entries_.insert(FeedXml::value(entry.attribute("id").value()), entry);
    }
    indexed_ = true;
  }
  // A missing identity yields a null node and gets a new entry; a duplicate identity reuses its
  // entry and is only re-dated.
  pugi::xml_node entry = entries_.value(identity);
  if (!entry) {
    entry = list.append_child(kEntry);
    entry.append_attribute("id").set_value(identity.toUtf8().constData());
    entry.append_attribute("seen");
    entries_.insert(identity, entry);
  }
  entry.attribute("seen").set_value(dayText(day).constData());
}

bool RemovedItems::refresh(const QSet<QString>& carried, const QDate& today) {
  entries_.clear();
  indexed_ = false;
  pugi::xml_node list = element(false);
  if (!list) return false;
  bool changed = false;
  const QByteArray todayText = dayText(today);
  // Entries not carried are dropped when their day is invalid or falls before this day, which is
  // kForgetAfterDays before today.
  const QDate oldest = today.addDays(-kForgetAfterDays);
  std::vector<std::pair<QDate, pugi::xml_node>> others;
  for (pugi::xml_node entry = list.first_child(); entry;) {
    // The next sibling is taken before any removal, because a removed node can no longer lead on
    // to the rest.
    const pugi::xml_node next = entry.next_sibling();
    if (!isEntry(entry)) {
      entry = next;
      continue;
    }
    // Carried entries are kept whatever their age and are not counted against kMostKept.
    if (carried.contains(FeedXml::value(entry.attribute("id").value()))) {
      if (std::strcmp(entry.attribute("seen").value(), todayText.constData()) != 0) {
        entry.attribute("seen").set_value(todayText.constData());
        changed = true;
      }
    } else {
      const QDate seen = dayOf(entry);
      if (!seen.isValid() || seen < oldest) {
        list.remove_child(entry);
        changed = true;
      } else {
        others.emplace_back(seen, entry);
      }
    }
    entry = next;
  }
  // The sort is stable, so entries of the same day go in document order. For example, 5 remaining
  // entries with a cap of 3 lose the 2 seen earliest.
  if (static_cast<int>(others.size()) > kMostKept) {
    // The ones seen longest ago go first.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto excess = static_cast<std::ptrdiff_t>(others.size()) - kMostKept;
    for (auto it = others.begin(); it != others.begin() + excess; ++it) list.remove_child(it->second);
    changed = true;
  }
  // A list left with no children is removed entirely, so addTo and element(false) then find
  // nothing.
  if (!list.first_child()) {
    data_.remove_child(list);
    changed = true;
  }
  // True when any entry was re-dated or removed, or when the list itself was removed.
  return changed;
}

}  // namespace tidewell
