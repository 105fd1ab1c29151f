/*
 * Applies a batch of item changes to one store file. It takes the lock, loads the store, indexes
 * its items, changes each named item through StoredItemNode and saves once. Items are keyed by id
 * plus their position among items with that id, so duplicates stay apart. The file is written only
 * when at least one item changed, and a failed save reports no change.
 */
#include "feeds/StoreEdits.h"

#include "feeds/FeedXml.h"
#include "feeds/StoreFile.h"
#include "feeds/StoreLock.h"
#include "feeds/StoredItemNode.h"

#include <QHash>

#include <cstring>

namespace tidewell {

namespace {

// Example: the third item with id "abc" gets "abc#2", since the count starts at 0.
QString refKey(const QString& id, int occurrence) { return id + QLatin1Char('#') + QString::number(occurrence); }

}  // namespace

StoreEdits::Outcome StoreEdits::apply(const std::vector<ItemChange>& changes) const {
  Outcome outcome;
  if (changes.empty()) return outcome;
  StoreLock lock(path_, lockWaitMs_);
  if (!lock.locked()) {
    outcome.fault = StoreFault::Locked;
    return outcome;
  }
  StoreDocument store;
  const LoadState state = loadStore(path_, store);
  if (state == LoadState::Missing) {
    // Every change counts as not found, and nothing is created.
    outcome.notFound = static_cast<int>(changes.size());
    return outcome;
  }
  if (state != LoadState::Loaded || !store.items) {
    outcome.fault = StoreFault::Damaged;
    return outcome;
  }
  // Items by id and position among their namesakes, as ItemRef names them.
  QHash<QString, pugi::xml_node> nodes;
  QHash<QString, int> seen;
  for (pugi::xml_node node = store.items.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element || std::strcmp(node.name(), "item") != 0) continue;
    // The id is read as the first attribute, by position.
    const QString id = FeedXml::value(node.first_attribute().value());
    nodes.insert(refKey(id, seen[id]++), node);
  }
  for (const ItemChange& change : changes) {
    const auto found = nodes.constFind(refKey(change.item.id, change.item.occurrence));
    if (found == nodes.constEnd()) {
      ++outcome.notFound;
      continue;
    }
    pugi::xml_node node = *found;
    bool changed = false;
    if (change.read) changed |= StoredItemNode::setRead(node, *change.read);
    if (change.starred) changed |= StoredItemNode::setStarred(node, *change.starred);
    for (const QString& label : change.addLabels) changed |= StoredItemNode::setLabel(node, label, true);
    for (const QString& label : change.removeLabels) changed |= StoredItemNode::setLabel(node, label, false);
    // The star is checked after this change's own starring, so a change that both stars and hides
    // only stars.
    if (change.hide && !StoredItemNode::isStarred(node)) changed |= StoredItemNode::setHidden(node, true);
    if (changed) ++outcome.changed;
  }
  // Nothing is written when nothing changed.
  if (outcome.changed == 0) return outcome;
  const Status saved = saveStore(store, path_);
  if (!saved) {
    outcome.fault = StoreFault::SaveFailed;
    outcome.error = saved.error();
    // The edits were lost with the failed save, so none is reported as changed.
    outcome.changed = 0;
  }
  return outcome;
}

}  // namespace tidewell
