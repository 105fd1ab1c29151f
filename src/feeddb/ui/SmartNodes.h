#pragma once

#include "smart/SmartCounts.h"

#include <QString>

class QTreeWidgetItem;

namespace tidewell {

class CategoryTreeWidget;
class clsLanguages;

// The tree's "Smart Feeds" node, with a node per smart feed, and its
// "Labels" node, with a node per label, each with its unread items. Opening
// one lists what its query means. Their keys hold no '-', so nothing takes
// them for feeds.
class SmartNodes {
 public:
  static inline const QString kSmartKey = QStringLiteral("smart");
  static inline const QString kLabelsKey = QStringLiteral("labels");

  // Brings the nodes in line with counts, keeping the nodes that stay (and
  // so the selection) where they are.
  static void show(CategoryTreeWidget& tree, const SmartCounts& counts, const clsLanguages& languages);

  // A smart feed's or a label's node: its query; else empty.
  static QString queryOf(const QTreeWidgetItem* item);
  // A smart feed's node: its name; else empty.
  static QString smartFeedOf(const QTreeWidgetItem* item);
};

}  // namespace tidewell
