/*
 * Works on one feed's XML store through pugixml: each writing method takes the StoreLock, loads
 * the whole document with loadStore, edits its nodes and writes it back with saveStore, while read
 * and unread marks are first tried as an in-place status patch. Readers take an item's id and
 * status as its first two attributes and its title, link and date as its first three elements, by
 * position, so every helper here keeps that order. An item is addressed by an ItemRef, its id plus
 * its occurrence among stored items with the same id, so duplicate ids stay apart. MergeNewItems
 * decides which downloaded items are new against both stored and removed identities, applies the
 * rule hook and retention, and writes the latest marker and cache validators in the same save.
 */
#include "feeds/ItemStore.h"

#include "core/RuntimeError.h"
#include "core/UserMessages.h"
#include "core/Utilities.h"
#include "core/clsMD5.h"
#include "feeds/FeedDates.h"
#include "feeds/FeedOptions.h"
#include "feeds/FeedXml.h"
#include "feeds/ItemIdentity.h"
#include "feeds/NewItemRule.h"
#include "feeds/RemovedItems.h"
#include "feeds/StoreFile.h"
#include "feeds/StoreLock.h"
#include "feeds/StoreStatusPatch.h"
#include "feeds/StoredItemNode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstring>

namespace tidewell {

namespace {

// Shared caption of the messages shown when a store cannot be loaded or has no items element.
const char* const kInvalidFormatTitle = "Invalid File format!";

// A store that cannot be opened or read is left as it is, as a damaged one.
bool unusable(LoadState state) { return state == LoadState::NotXml || state == LoadState::Unreadable; }

QByteArray utf8(const QString& text) { return text.toUtf8(); }

// Removes every child and adds one text node only for non-empty text, so an empty value leaves the
// element present but empty.
void setText(pugi::xml_node element, const QString& text) {
  while (element.first_child()) element.remove_child(element.first_child());
  if (!text.isEmpty()) element.append_child(pugi::node_pcdata).set_value(utf8(text).constData());
}

// The element is appended even for empty text, so title, link and date always hold the first three
// element positions that readers rely on.
void appendTextChild(pugi::xml_node parent, const char* name, const QString& text) {
  pugi::xml_node child = parent.append_child(name);
  if (!text.isEmpty()) child.append_child(pugi::node_pcdata).set_value(utf8(text).constData());
}

// Writes id, then status "0", as the first two attributes, and title, link, date as the first
// three elements; the marks go on last through StoredItemNode::mark. The node is returned so
// callers can add attributes after the positional ones.
pugi::xml_node appendItem(pugi::xml_node items, const FeedItem& item, const ItemMarks& marks = {}) {
  pugi::xml_node node = items.append_child("item");
  node.append_attribute("id").set_value(utf8(item.id).constData());
  node.append_attribute("status").set_value("0");
  appendTextChild(node, "title", item.title);
  appendTextChild(node, "link", item.link);
  appendTextChild(node, "date", ItemStore::StoredDate(item));
  appendTextChild(node, "desc", item.description);
  // The media element is always present; its text and its type and length attributes appear only
  // when set.
  pugi::xml_node media = node.append_child("media");
  if (!item.media.isEmpty()) media.append_child(pugi::node_pcdata).set_value(utf8(item.media).constData());
  if (!item.mediaType.isEmpty()) media.append_attribute("type").set_value(utf8(item.mediaType).constData());
  if (!item.mediaLength.isEmpty()) media.append_attribute("length").set_value(utf8(item.mediaLength).constData());
  // The body after every element the readers know; only when it says more
  // than the description, so a feed without separate bodies costs nothing.
  if (!item.content.isEmpty() && item.content != item.description) appendTextChild(node, "content", item.content);
  if (!item.author.isEmpty()) appendTextChild(node, "author", item.author);
  StoredItemNode::mark(node, marks);
  return node;
}

// The parts beside the list's: description, media with its type and length,
// body, author.
template <typename Item>
void readDetails(const pugi::xml_node& node, Item& item) {
  item.description = FeedXml::text(FeedXml::child(node, "desc"));
  const pugi::xml_node media = FeedXml::child(node, "media");
  item.media = FeedXml::text(media);
  item.mediaType = FeedXml::value(media.attribute("type").value());
  item.mediaLength = FeedXml::value(media.attribute("length").value());
  item.content = FeedXml::text(FeedXml::child(node, "content"));
  item.author = FeedXml::text(FeedXml::child(node, "author"));
}

// The extension element for conditional requests stays after the elements
// every reader knows.
pugi::xml_node ensureLatest(pugi::xml_node data) {
  // An existing element is reused; a new one goes before the http element when there is one,
  // otherwise at the end of data.
  if (pugi::xml_node latest = FeedXml::child(data, "latest")) return latest;
  if (pugi::xml_node http = FeedXml::child(data, "http")) return data.insert_child_before("latest", http);
  return data.append_child("latest");
}

// The id is the first attribute whatever its name, matching the positional layout.
QString itemId(const pugi::xml_node& item) { return FeedXml::value(item.first_attribute().value()); }

// The idx-th element child (0-based), skipping text and comments.
pugi::xml_node elementAt(const pugi::xml_node& node, int index) {
  // Only element children count down the index: with index 2, text and comments are passed over
  // and the third element is returned; a null node when there are fewer.
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (index-- == 0) return c;
  }
  return {};
}

// Every walk over the items element uses this test, so text, comments and elements of other names
// among the items are ignored.
bool isItem(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), "item") == 0;
}

}  // namespace

// The id is clsMD5().GetMD5 of the link, and the reference points at the first item with that id
// (occurrence 0).
ItemRef ItemRef::fromLink(const QString& link) { return {clsMD5().GetMD5(link), 0}; }

ItemStore::ItemStore(QString path) : path_(std::move(path)) {}

ItemStore::ItemStore(QString path, const RetentionPolicy& defaultRetention)
    : path_(std::move(path)), defaultRetention_(defaultRetention) {}

// Joins as year-month-dayTtime, e.g. parts Y, M, D and hh:mm give "Y-M-DThh:mm"; an item with all
// four empty gives "--T".
QString ItemStore::StoredDate(const FeedItem& item) {
  return item.year + QLatin1Char('-') + item.month + QLatin1Char('-') + item.day + QLatin1Char('T') + item.time;
}

// The inverse of StoredDate: splits at the first T, and without one the whole string is the date
// and the time is empty; missing dash parts become empty through QStringList::value, so "--T"
// gives four empty fields.
void ItemStore::SplitStoredDate(const QString& stored, FeedItem& into) {
  const qsizetype t = stored.indexOf(QLatin1Char('T'));
  const QString datePart = t < 0 ? stored : stored.left(t);
  into.time = t < 0 ? QString() : stored.mid(t + 1);
  const QStringList parts = datePart.split(QLatin1Char('-'));
  into.year = parts.value(0);
  into.month = parts.value(1);
  into.day = parts.value(2);
}

// Does nothing, without a message, when the lock is not taken, the store is damaged or it has no
// items element; a missing store first gets a skeleton. The save's result is ignored.
void ItemStore::AddItemToStore(const FeedItem& item) const {
  StoreLock lock(path_, lockWaitMs_);
  if (!lock.locked()) return;
  StoreDocument store;
  const LoadState state = loadStore(path_, store);
  if (unusable(state)) return;
  if (state == LoadState::Missing) createSkeleton(store, true);
  if (!store.items) return;
  appendItem(store.items, item);
  (void)saveStore(store, path_);
}

// Same flow as AddItemToStore, but needs only the data element; an empty latestId leaves the
// latest element empty.
void ItemStore::UpdateLatestMarker(const QString& latestId) const {
  StoreLock lock(path_, lockWaitMs_);
  if (!lock.locked()) return;
  StoreDocument store;
  const LoadState state = loadStore(path_, store);
  if (unusable(state)) return;
  if (state == LoadState::Missing) createSkeleton(store, false);
  if (!store.data) return;
  setText(ensureLatest(store.data), latestId);
  (void)saveStore(store, path_);
}

// Reads without taking the lock; any state but Loaded, a missing store included, gives an empty
// id.
QString ItemStore::ReadLatestId() const {
  StoreDocument store;
  if (loadStore(path_, store) != LoadState::Loaded) return {};
  const pugi::xml_node latest = FeedXml::findPath(store.document, {"data", "latest"});
  return latest ? FeedXml::text(latest) : QString();
}

// A missing store is an empty result rather than a failure; a damaged one, or one without an items
// element, shows a message and yields nullopt.
std::optional<StoredItems> ItemStore::LoadStoredItems(UserMessages& messages) const {
  StoreDocument store;
  const LoadState state = loadStore(path_, store);
  if (state == LoadState::Missing) return StoredItems{};
  if (unusable(state)) {
    messages.showMessage(QStringLiteral("Failed to load the Feed Data file details."),
                         QString::fromLatin1(kInvalidFormatTitle), MessageIcon::Exclamation);
    return std::nullopt;
  }
  if (!store.items) {
    messages.showMessage(QStringLiteral("Application failed to access Records in Feed Data file!"),
                         QString::fromLatin1(kInvalidFormatTitle), MessageIcon::Exclamation);
    return std::nullopt;
  }
  StoredItems result;
  if (const pugi::xml_node latest = FeedXml::findPath(store.document, {"data", "latest"})) {
    result.latestId = FeedXml::text(latest);
  }
  QHash<QString, int> seen;
  for (pugi::xml_node node = store.items.first_child(); node; node = node.next_sibling()) {
    if (!isItem(node)) continue;
    StoredItem item;
    // The list reads the id, status, title, link and date by position.
    item.id = itemId(node);
    // The status is likewise the second attribute, whatever its name.
    item.status = FeedXml::value(node.first_attribute().next_attribute().value());
    item.title = FeedXml::text(elementAt(node, 0));
    item.link = FeedXml::text(elementAt(node, 1));
    item.date = FeedXml::text(elementAt(node, 2));
    readDetails(node, item);
    item.starred = StoredItemNode::isStarred(node);
    item.seen = FeedXml::value(node.attribute("seen").value());
    item.labels = StoredItemNode::labels(node);
    item.hidden = StoredItemNode::isHidden(node);
    // Counts items per id in document order: ids a, b, a get occurrences 0, 0, 1, the same
    // numbering ItemOperation and ApplyStates use to find a ref.
    item.occurrence = seen[item.id]++;
    result.items.push_back(std::move(item));
  }
  return result;
}

bool ItemStore::ItemOperation(const QString& link, const QString& operation, bool markRead, UserMessages& messages,
                              FeedItem* info, QString* latestId) const {
  return ItemOperation(ItemRef::fromLink(link), operation, markRead, messages, info, latestId);
}

// Handles "del", "getinfo", "read", "unread", "star" and "unstar"; any other operation changes
// nothing. Returns false when the lock is busy, the store fails to load or the referenced item is
// not found, and true otherwise unless the save fails.
bool ItemStore::ItemOperation(const ItemRef& ref, const QString& operation, bool markRead, UserMessages& messages,
                              FeedItem* info, QString* latestId) const {
  StoreLock lock(path_, lockWaitMs_);
  if (!lock.locked()) {
    messages.showMessage(QString::fromLatin1(kStoreBusyText), QString::fromLatin1(kStoreBusyTitle),
                         MessageIcon::Exclamation);
    return false;
  }
  // A read mark, the most frequent save, patches the status where it stands
  // in the file instead of reading and writing the whole document.
  const bool readMark = operation == QLatin1String("read");
  // The patch never parses the document, so it is skipped whenever the caller also wants the
  // latest id; NotApplicable falls through to the full load below.
  if ((readMark || operation == QLatin1String("unread")) && latestId == nullptr) {
    ErrorInfo error;
    switch (StoreStatusPatch::apply(path_, ref, readMark ? "1" : "0", &error)) {
      case StoreStatusPatch::Outcome::Unchanged:
      case StoreStatusPatch::Outcome::Saved: return true;
      case StoreStatusPatch::Outcome::SaveFailed:
        // The lock is released before any report, so the store is not held while the message is
        // shown.
        lock.release();
        reportRuntimeError(messages, QStringLiteral("ItemOperation"), 2, error);
        return false;
      case StoreStatusPatch::Outcome::NotApplicable: break;
    }
  }
  StoreDocument store;
  const LoadState state = loadStore(path_, store);
  if (state == LoadState::Missing) {
    lock.release();
    messages.showMessage(QStringLiteral("Application failed to access Feed Data file. Item details cannot be fetched."),
                         QStringLiteral("Feed Data file is missing!"), MessageIcon::Exclamation);
    return false;
  }
  if (unusable(state)) {
    lock.release();
    messages.showMessage(QStringLiteral("Failed to load the Feed Data file details."),
                         QString::fromLatin1(kInvalidFormatTitle), MessageIcon::Exclamation);
    return false;
  }
  if (!store.items) {
    lock.release();
    messages.showMessage(QStringLiteral("Application failed to access Records in Feed Data file!"),
                         QString::fromLatin1(kInvalidFormatTitle), MessageIcon::Exclamation);
    return false;
  }
  if (latestId != nullptr) {
    const pugi::xml_node latest = FeedXml::findPath(store.document, {"data", "latest"});
    if (latest) *latestId = FeedXml::text(latest);
  }

  // Compares the raw bytes of each item's first attribute with the UTF-8 id; for occurrence 1 the
  // first match is skipped and the second taken.
  const QByteArray wanted = utf8(ref.id);
  int occurrence = 0;
  pugi::xml_node found;
  for (pugi::xml_node node = store.items.first_child(); node; node = node.next_sibling()) {
    if (!isItem(node) || std::strcmp(node.first_attribute().value(), wanted.constData()) != 0) continue;
    if (occurrence++ == ref.occurrence) {
      found = node;
      break;
    }
  }
  // An item that is not found gives false with no message.
  if (!found) return false;

  bool changed = false;
  // The list reads the id and the status by position, so the status written
  // is the second attribute; an item without attributes first gets its empty
  // id back, else the new status would become its id.
  auto setStatus = [&](const char* value) {
    pugi::xml_attribute id = found.first_attribute();
    if (!id) id = found.append_attribute("id");
    pugi::xml_attribute status = id.next_attribute();
    if (!status) status = found.append_attribute("status");
    // Only a different value counts as a change, so marking a read item read again saves nothing.
    if (std::strcmp(status.value(), value) != 0) {
      status.set_value(value);
      changed = true;
    }
  };
  if (operation == QLatin1String("del")) {
    // Remembered, so that the feed serving it again does not bring it back.
    RemovedItems(store.data).remember(found, QDate::currentDate());
    store.items.remove_child(found);
    changed = true;
  } else if (operation == QLatin1String("getinfo")) {
    if (info != nullptr) {
      FeedItem item;
      item.title = FeedXml::text(FeedXml::child(found, "title"));
      item.link = FeedXml::text(FeedXml::child(found, "link"));
      SplitStoredDate(FeedXml::text(FeedXml::child(found, "date")), item);
      readDetails(found, item);
      item.id = itemId(found);
      *info = std::move(item);
    }
    if (markRead) setStatus("1");
  } else if (operation == QLatin1String("read")) {
    setStatus("1");
  } else if (operation == QLatin1String("unread")) {
    setStatus("0");
  } else if (operation == QLatin1String("star") || operation == QLatin1String("unstar")) {
    changed = StoredItemNode::setStarred(found, operation == QLatin1String("star"));
  }
  // Nothing changed: the file is left untouched and the call still succeeds.
  if (!changed) return true;
  const Status saved = saveStore(store, path_);
  if (!saved) {
    lock.release();
    reportRuntimeError(messages, QStringLiteral("ItemOperation"), 2, saved.error());
    return false;
  }
  return true;
}

namespace {

// The attribute that records a linkless item's identity, after those the
// readers take by position.
void setIdentityAttribute(pugi::xml_node node, const FeedItem& item, const QString& identity) {
  // The key is written only for an item without an id, and both attributes come after id and
  // status so positional readers are unaffected.
  if (item.id.isEmpty()) node.append_attribute("key").set_value(utf8(identity).constData());
  if (!item.seen.isEmpty()) node.append_attribute("seen").set_value(utf8(item.seen).constData());
}

// Everything the store knows it has had: the stored items and those removed.
QSet<QString> knownIdentities(const StoreDocument& store) {
  // Covers stored and removed items alike, so an item deleted earlier is not taken as new again.
  QSet<QString> known;
  if (store.items) {
    for (pugi::xml_node node = store.items.first_child(); node; node = node.next_sibling()) {
      if (isItem(node)) known.insert(RemovedItems::identityOf(node));
    }
  }
  RemovedItems(store.data).addTo(known);
  return known;
}

// The identities a download carries, in both forms a removed item may be remembered by.
QSet<QString> carriedIdentities(const FeedItems& parsed) {
  QSet<QString> carried;
  carried.reserve(static_cast<qsizetype>(parsed.size()));
  for (const FeedItem& item : parsed) {
    carried.insert(ItemIdentity::of(item));
    // An item without an id is also added by its content identity, the second form a removed item
    // may be remembered by.
    if (item.id.isEmpty()) carried.insert(ItemIdentity::ofContent(item));
  }
  return carried;
}

}  // namespace

// Locked or damaged stores return a fault without touching the file; a missing store is created. A
// store without a data element returns an empty result with no fault. decision.added holds indexes
// into parsed, with sortKeys parallel to it.
MergeResult ItemStore::MergeNewItems(const FeedItems& parsed, const CacheValidators* validators,
                                     const QDateTime& downloadTime) const {
  StoreLock lock(path_, lockWaitMs_);
  MergeResult result;
  if (!lock.locked()) {
    result.fault = StoreFault::Locked;
    return result;
  }
  StoreDocument store;
  const LoadState state = loadStore(path_, store);
  if (unusable(state)) {
    // A damaged store is left as it is, and nothing is added to it.
    result.fault = StoreFault::Damaged;
    return result;
  }
  if (state == LoadState::Missing) createSkeleton(store, true);
  if (!store.data) return result;
  const pugi::xml_node latest = FeedXml::child(store.data, "latest");
  const QString startId = latest ? FeedXml::text(latest) : QString();

  bool changed = false;
  if (store.items) {
    const NewItemDecision decision =
        NewItemRule::decide(parsed, knownIdentities(store), startId, downloadTime, itemLimit_);
    result.latestId = decision.latestKey;
    result.overLimit = decision.overLimit;
    result.addedItems.reserve(decision.added.size());
    for (std::size_t i = 0; i < decision.added.size(); ++i) {
      FeedItem item = parsed[decision.added[i]];
      // An item with no usable date keeps its sort key in the seen attribute.
      if (!item.hasDate() || DateKey(item).isEmpty()) item.seen = decision.sortKeys[i];
      // The rules' marks go into the same save that stores the item.
      ItemMarks marks;
      if (ruleHook_) {
        // One decision per added item, in order, so decisions[i] belongs to addedItems[i]; with no
        // hook the list stays empty, which AnnouncedItems reads as no rules.
        result.decisions.push_back(ruleHook_(item));
        marks = result.decisions.back().marks;
      }
      setIdentityAttribute(appendItem(store.items, item, marks), item, ItemIdentity::of(item));
      result.addedItems.push_back(std::move(item));
    }
    result.added = static_cast<int>(result.addedItems.size());
    changed = result.added > 0;
    RemovedItems removed(store.data);
    // Retention runs only when something was added, and what it drops is remembered in the
    // removed-items memory.
    if (changed) {
      const RetentionPolicy policy =
          RetentionPolicy::fromElement(FeedXml::child(store.data, "retention")).value_or(defaultRetention_);
      result.removed = policy.apply(store.items, downloadTime, &removed);
    }
    // Only a whole download says what the feed no longer serves.
    if (!parsed.empty() && removed.refresh(carriedIdentities(parsed), downloadTime.toUTC().date())) changed = true;
  } else {
    result.latestId = startId;
  }
  // The marker is rewritten only for a non-empty key that differs from the stored one.
  if (!result.latestId.isEmpty() && result.latestId != startId) {
    setText(ensureLatest(store.data), result.latestId);
    changed = true;
  }
  if (validators != nullptr) {
    pugi::xml_node http = FeedXml::child(store.data, "http");
    const CacheValidators current{http ? QByteArray(http.attribute("etag").value()) : QByteArray(),
                                  http ? QByteArray(http.attribute("modified").value()) : QByteArray()};
    // When they differ, every attribute of the http element is dropped and both validators are
    // written afresh.
    if (!(current == *validators)) {
      if (!http) http = store.data.append_child("http");
      http.remove_attributes();
      http.append_attribute("etag").set_value(validators->etag.constData());
      http.append_attribute("modified").set_value(validators->lastModified.constData());
      changed = true;
    }
  }
  if (changed) {
    const Status saved = saveStore(store, path_);
    result.saved = saved.ok();
    // On a failed save the added, removed and decision results are cleared so no caller treats
    // them as stored; latestId and overLimit stay as decided.
    if (!result.saved) {
      result.fault = StoreFault::SaveFailed;
      result.error = saved.error();
      result.added = 0;
      result.addedItems.clear();
      result.decisions.clear();
      result.removed = 0;
    }
  }
  return result;
}

std::optional<RetentionPolicy> ItemStore::ReadRetention() const { return FeedOptions(path_).retention(); }

bool ItemStore::WriteRetention(const std::optional<RetentionPolicy>& policy) const {
  return FeedOptions(path_).setRetention(policy);
}

// Returns -1 when the lock is busy, the store is damaged or has no items element, or the save
// fails; 0 for a missing store or when nothing was pruned, in which case nothing is saved.
int ItemStore::Prune(const QDateTime& now) const {
  StoreLock lock(path_, lockWaitMs_);
  if (!lock.locked()) return -1;
  StoreDocument store;
  const LoadState state = loadStore(path_, store);
  if (state == LoadState::Missing) return 0;
  if (unusable(state) || !store.items) return -1;
  const RetentionPolicy policy =
      RetentionPolicy::fromElement(FeedXml::child(store.data, "retention")).value_or(defaultRetention_);
  RemovedItems memory(store.data);
  const int removed = policy.apply(store.items, now, &memory);
  if (removed == 0) return 0;
  return saveStore(store, path_).ok() ? removed : -1;
}

// Unlike Prune, a missing store gives -1, since only a Loaded state passes. Returns how many items
// actually changed status, saving only when that is above zero.
int ItemStore::SetAllStatus(bool read) const {
  StoreLock lock(path_, lockWaitMs_);
  if (!lock.locked()) return -1;
  StoreDocument store;
  if (loadStore(path_, store) != LoadState::Loaded || !store.items) return -1;
  const char* const value = read ? "1" : "0";
  int changed = 0;
  for (pugi::xml_node node = store.items.first_child(); node; node = node.next_sibling()) {
    if (!isItem(node)) continue;
    // The status stays the second attribute, as ItemOperation keeps it.
    pugi::xml_attribute id = node.first_attribute();
    if (!id) id = node.append_attribute("id");
    pugi::xml_attribute status = id.next_attribute();
    if (!status) status = node.append_attribute("status");
    if (std::strcmp(status.value(), value) == 0) continue;
    status.set_value(value);
    ++changed;
  }
  if (changed == 0) return 0;
  return saveStore(store, path_).ok() ? changed : -1;
}

CacheValidators ItemStore::ReadCacheValidators() const {
  StoreDocument store;
  // Missing http gives a null node, whose attributes read as empty strings in pugixml, so both
  // validators are then empty.
  if (loadStore(path_, store) != LoadState::Loaded || !store.data) return {};
  const pugi::xml_node http = FeedXml::child(store.data, "http");
  return {QByteArray(http.attribute("etag").value()), QByteArray(http.attribute("modified").value())};
}

bool ItemStore::WriteCacheValidators(const CacheValidators& validators) const {
  // An empty merge adds no items and skips the removed-items refresh, but still creates a missing
  // store and writes the validators when they differ.
  return MergeNewItems({}, &validators).saved;
}

namespace {

// The status stays the second attribute, as ItemOperation keeps it.
bool setItemStatus(pugi::xml_node item, const char* value) {
  pugi::xml_attribute id = item.first_attribute();
  if (!id) id = item.append_attribute("id");
  pugi::xml_attribute status = id.next_attribute();
  if (!status) status = item.append_attribute("status");
  if (std::strcmp(status.value(), value) == 0) return false;
  status.set_value(value);
  return true;
}

}  // namespace

// Unlike MergeNewItems, appends the given items as they are, with no identity check, rule hook or
// removed-items memory, and optionally marks each read or starred. An empty list returns after
// reading the latest id, without saving.
MergeResult ItemStore::AppendItems(const std::vector<ItemToAppend>& items, const QDateTime& now) const {
  MergeResult result;
  StoreLock lock(path_, lockWaitMs_);
  if (!lock.locked()) {
    result.fault = StoreFault::Locked;
    return result;
  }
  StoreDocument store;
  const LoadState state = loadStore(path_, store);
  if (unusable(state)) {
    result.fault = StoreFault::Damaged;
    return result;
  }
  if (state == LoadState::Missing) createSkeleton(store, true);
  if (!store.items) {
    result.fault = StoreFault::Damaged;
    return result;
  }
  result.latestId = store.data ? FeedXml::text(FeedXml::child(store.data, "latest")) : QString();
  if (items.empty()) return result;
  for (const ItemToAppend& append : items) {
    appendItem(store.items, append.item);
    pugi::xml_node node = store.items.last_child();
    if (append.read) setItemStatus(node, "1");
    if (append.starred) StoredItemNode::setStarred(node, true);
    result.addedItems.push_back(append.item);
  }
  result.added = static_cast<int>(items.size());
  const RetentionPolicy policy =
      RetentionPolicy::fromElement(FeedXml::child(store.data, "retention")).value_or(defaultRetention_);
  // Retention is applied without a removed-items memory, so items it drops here are not
  // remembered.
  result.removed = policy.apply(store.items, now);
  const Status saved = saveStore(store, path_);
  result.saved = saved.ok();
  if (!result.saved) {
    result.fault = StoreFault::SaveFailed;
    result.error = saved.error();
    result.added = 0;
    result.addedItems.clear();
    result.removed = 0;
  }
  return result;
}

// Returns how many items changed, not how many fields; -1 when the lock is busy, the store is not
// Loaded or has no items element, or the save fails.
int ItemStore::ApplyStates(const std::vector<ItemStateChange>& changes) const {
  StoreLock lock(path_, lockWaitMs_);
  if (!lock.locked()) return -1;
  StoreDocument store;
  if (loadStore(path_, store) != LoadState::Loaded || !store.items) return -1;
  // Each stored item by its id and occurrence, found in one walk.
  QHash<QString, std::vector<pugi::xml_node>> byId;
  // Nodes are kept per id in document order, so a list position equals the occurrence
  // LoadStoredItems reports.
  for (pugi::xml_node node = store.items.first_child(); node; node = node.next_sibling()) {
    if (isItem(node)) byId[itemId(node)].push_back(node);
  }
  int changed = 0;
  for (const ItemStateChange& change : changes) {
    const auto found = byId.constFind(change.ref.id);
    // References to an unknown id, or to a negative or out-of-range occurrence, are skipped
    // silently.
    if (found == byId.constEnd() || change.ref.occurrence < 0 ||
        static_cast<size_t>(change.ref.occurrence) >= found->size()) {
      continue;
    }
    pugi::xml_node node = found->at(static_cast<size_t>(change.ref.occurrence));
    bool itemChanged = false;
    if (change.read) itemChanged = setItemStatus(node, *change.read ? "1" : "0");
    // setStarred comes before the ||, so it runs even when the read mark already changed the item.
    if (change.starred) itemChanged = StoredItemNode::setStarred(node, *change.starred) || itemChanged;
    if (itemChanged) ++changed;
  }
  if (changed == 0) return 0;
  return saveStore(store, path_).ok() ? changed : -1;
}

}  // namespace tidewell
