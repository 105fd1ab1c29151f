/*
 * Reads and sets an item element's read, starred, label and hidden marks, keeping each at a fixed
 * place. The status is the second attribute, the star comes right after it, and labels and the
 * hidden mark are child elements. Each setter compares before writing and returns whether anything
 * changed, which StoreEdits counts. statusOf() creates a missing id or status attribute so that
 * the status always lands in second place.
 */
#include "feeds/StoredItemNode.h"

#include "feeds/FeedXml.h"
#include "query/QueryFold.h"

#include <cstring>

namespace tidewell {

namespace {

// The status attribute in second place; an item without attributes first
// gets its empty id back, else the status would become its id.
pugi::xml_attribute statusOf(pugi::xml_node item) {
  pugi::xml_attribute id = item.first_attribute();
  if (!id) id = item.append_attribute("id");
  pugi::xml_attribute status = id.next_attribute();
  // A new status starts as "0", unread; setRead then writes the value wanted.
  if (!status) {
    status = item.append_attribute("status");
    status.set_value("0");
  }
  return status;
}

}  // namespace

bool StoredItemNode::isRead(const pugi::xml_node& item) {
  // Reads the second attribute by position, whatever its name; a missing or non-numeric one gives
  // toInt's 0, which means unread.
  return FeedXml::value(item.first_attribute().next_attribute().value()).trimmed().toInt() != 0;
}

bool StoredItemNode::setRead(pugi::xml_node item, bool read) {
  pugi::xml_attribute status = statusOf(item);
  const char* value = read ? "1" : "0";
  if (std::strcmp(status.value(), value) == 0) return false;
  status.set_value(value);
  return true;
}

bool StoredItemNode::isStarred(const pugi::xml_node& item) {
  return std::strcmp(item.attribute("starred").value(), "1") == 0;
}

bool StoredItemNode::setStarred(pugi::xml_node item, bool starred) {
  if (isStarred(item) == starred) return false;
  // Removed first so that the star is inserted again right after the status, in third place,
  // wherever it stood before.
  item.remove_attribute("starred");
  if (!starred) return true;
  item.insert_attribute_after("starred", statusOf(item)).set_value("1");
  return true;
}

QStringList StoredItemNode::labels(const pugi::xml_node& item) {
  QStringList names;
  const pugi::xml_node list = FeedXml::child(item, "labels");
  for (pugi::xml_node label = list.first_child(); label; label = label.next_sibling()) {
    if (label.type() != pugi::node_element || std::strcmp(label.name(), "label") != 0) continue;
    const QString name = FeedXml::text(label).simplified();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

bool StoredItemNode::setLabel(pugi::xml_node item, const QString& name, bool on) {
  // Names are compared in QueryFold form, and a name that folds to nothing is refused.
  const QString folded = QueryFold::label(name);
  if (folded.isEmpty()) return false;
  pugi::xml_node list = FeedXml::child(item, "labels");
  bool changed = false;
  // next is taken before a possible removal of label.
  for (pugi::xml_node label = list.first_child(); label;) {
    const pugi::xml_node next = label.next_sibling();
    if (label.type() == pugi::node_element && QueryFold::label(FeedXml::text(label)) == folded) {
      // Turning on a label that is already there changes nothing and keeps its first spelling.
      if (on) return false;
      list.remove_child(label);
      changed = true;
    }
    label = next;
  }
  if (!on) {
    // A labels element left empty is removed too.
    if (list && !list.first_child()) item.remove_child(list);
    return changed;
  }
  if (!list) {
    // Before the hidden mark, so an item's elements keep one order.
    const pugi::xml_node hidden = FeedXml::child(item, "hidden");
    list = hidden ? item.insert_child_before("labels", hidden) : item.append_child("labels");
  }
  // Stored with its whitespace simplified, as labels() reads it.
  list.append_child("label").append_child(pugi::node_pcdata).set_value(name.simplified().toUtf8().constData());
  return true;
}

bool StoredItemNode::isHidden(const pugi::xml_node& item) { return static_cast<bool>(FeedXml::child(item, "hidden")); }

bool StoredItemNode::setHidden(pugi::xml_node item, bool hidden) {
  const pugi::xml_node mark = FeedXml::child(item, "hidden");
  // The element's presence is the mark.
  if (static_cast<bool>(mark) == hidden) return false;
  if (hidden) {
    item.append_child("hidden");
  } else {
    item.remove_child(mark);
  }
  return true;
}

void StoredItemNode::mark(pugi::xml_node item, const ItemMarks& marks) {
  // Only true marks are applied; a false one leaves the new item as written.
  if (marks.read) setRead(item, true);
  if (marks.starred) setStarred(item, true);
  for (const QString& label : marks.labels) setLabel(item, label, true);
  if (marks.hidden) setHidden(item, true);
}

}  // namespace tidewell
