#pragma once

#include "feeds/ItemMarks.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

namespace tidewell {

// The marks of one item element of a store, where the readers expect them:
// the status as the second attribute (the list reads it by position), the
// star as the third and only when set, the labels and the hidden mark as
// child elements after every element older versions know, which they skip:
//   <item id=".." status="1" starred="1">...<labels><label>Work</label></labels><hidden/></item>
// The setters return whether anything changed.
class StoredItemNode {
 public:
  static bool isRead(const pugi::xml_node& item);
  static bool setRead(pugi::xml_node item, bool read);
  static bool isStarred(const pugi::xml_node& item);
  static bool setStarred(pugi::xml_node item, bool starred);
  // In the order they were added; two spellings of one name (QueryFold::label)
  // are one label, kept as first written.
  static QStringList labels(const pugi::xml_node& item);
  static bool setLabel(pugi::xml_node item, const QString& name, bool on);
  static bool isHidden(const pugi::xml_node& item);
  static bool setHidden(pugi::xml_node item, bool hidden);
  // The marks of a new item (written unread, unstarred and unlabelled).
  static void mark(pugi::xml_node item, const ItemMarks& marks);
};

}  // namespace tidewell
