#include "feeddb/ui/SmartNodes.h"

#include "feeddb/ui/CategoryTreeWidget.h"
#include "l10n/clsLanguages.h"

#include <QApplication>
#include <QStyle>

namespace tidewell {

namespace {

QString caption(const clsLanguages& languages, const char* key, const char* fallback) {
  const QString text = languages.getMessages(QLatin1String(key));
  return text.isEmpty() ? QLatin1String(fallback) : text;
}

QTreeWidgetItem* topNode(CategoryTreeWidget& tree, const QString& key, const QString& text) {
  QTreeWidgetItem* node = tree.findKey(key);
  if (!node) {
    node = tree.newNode(nullptr);
    node->setData(0, CategoryTreeWidget::KeyRole, key);
    node->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  if (node->text(0) != text) node->setText(0, text);  // the language may have changed
  return node;
}

// One child per entry, in order: nodes are reused in place and the extra ones go.
void showChildren(QTreeWidgetItem* parent, const QString& prefix, const std::vector<SmartCount>& entries,
                  CategoryTreeWidget& tree) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const int row = static_cast<int>(i);
    QTreeWidgetItem* node = row < parent->childCount() ? parent->child(row) : nullptr;
    if (!node) {
      node = tree.newNode(parent);
      node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    const SmartCount& entry = entries[i];
    node->setData(0, CategoryTreeWidget::KeyRole, prefix + QString::number(row));
    node->setData(0, CategoryTreeWidget::TagRole, entry.query);
    if (node->text(0) != entry.name) node->setText(0, entry.name);
    node->setToolTip(0, entry.query);
    CategoryTreeWidget::setCount(node, entry.unread, entry.unread > 0);
  }
  while (parent->childCount() > static_cast<int>(entries.size())) delete parent->child(parent->childCount() - 1);
}

int unreadOf(const std::vector<SmartCount>& entries) {
  int sum = 0;
  for (const SmartCount& entry : entries) sum += entry.unread;
  return sum;
}

}  // namespace

void SmartNodes::show(CategoryTreeWidget& tree, const SmartCounts& counts, const clsLanguages& languages) {
  const bool firstTime = !tree.findKey(kSmartKey);
  QTreeWidgetItem* smart = topNode(tree, kSmartKey, caption(languages, "MSG_IDX_SMART", "Smart Feeds"));
  showChildren(smart, kSmartKey + QLatin1Char(':'), counts.smartFeeds, tree);
  // Open at first, as the feeds are; what the user folds stays folded.
  if (firstTime) smart->setExpanded(true);
  // A smart feed may count the same item as another: the node shows no sum.
  CategoryTreeWidget::setCount(smart, 0, false);
  QTreeWidgetItem* labels = tree.findKey(kLabelsKey);
  if (counts.labels.empty()) {
    delete labels;
    return;
  }
  const bool labelsFirstTime = labels == nullptr;
  labels = topNode(tree, kLabelsKey, caption(languages, "MSG_IDX_LABELS", "Labels"));
  showChildren(labels, kLabelsKey + QLatin1Char(':'), counts.labels, tree);
  if (labelsFirstTime) labels->setExpanded(true);
  const int unread = unreadOf(counts.labels);
  CategoryTreeWidget::setCount(labels, 0, unread > 0);
}

QString SmartNodes::queryOf(const QTreeWidgetItem* item) {
  if (!item || !item->parent()) return {};
  const QString parent = CategoryTreeWidget::keyOf(item->parent());
  if (parent != kSmartKey && parent != kLabelsKey) return {};
  return item->data(0, CategoryTreeWidget::TagRole).toString();
}

QString SmartNodes::smartFeedOf(const QTreeWidgetItem* item) {
  if (!item || !item->parent() || CategoryTreeWidget::keyOf(item->parent()) != kSmartKey) return {};
  return item->text(0);
}

}  // namespace tidewell
