/*
 * Holds the feed tree as plain nodes under one root and defines the key scheme that tells node
 * kinds apart: "main" for the root, "cat_<index>" for categories, dashed ids for feeds and "acct_"
 * keys for sync accounts. Categories are inserted in name order while their keys keep the file
 * position, which categoryNamesInFileOrder reads back; lookups search the tree depth-first.
 */
#include "feeddb/CategoryTree.h"

#include <algorithm>

namespace tidewell {

namespace {

const QString kCategoryPrefix = QStringLiteral("cat_");
const QString kAccountPrefix = QStringLiteral("acct_");

QString withoutDashes(QString text) { return text.remove(QLatin1Char('-')); }

// Depth-first: each child is tested, then its own subtree, before the next sibling; the first
// match wins, and parent, when given, receives the node holding it.
const CategoryNode* findIn(const CategoryNode& node, const QString& key, const CategoryNode** parent) {
  for (const CategoryNode& child : node.children) {
    if (child.key == key) {
      if (parent) *parent = &node;
      return &child;
    }
    if (const CategoryNode* found = findIn(child, key, parent)) return found;
  }
  return nullptr;
}

}  // namespace

const QString& CategoryTree::rootKey() {
  static const QString key = QStringLiteral("main");
  return key;
}

const QString& CategoryTree::rootText() {
  static const QString text = QStringLiteral("Subscribed Feeds");
  return text;
}

CategoryTree::CategoryTree() { clear(); }

void CategoryTree::clear() { root_ = CategoryNode{rootKey(), rootText(), kRootImage, QString(), {}}; }

CategoryNode& CategoryTree::addCategory(int fileIndex, const QString& name) {
  // Upper bound: a category equal to others in name goes after them, so equal
  // names keep their file order.
  auto& children = root_.children;
  // e.g. children "apple", "Banana", "banana" and a new "BANANA" give position 3, after both
  // bananas.
  const auto at =
      std::upper_bound(children.begin(), children.end(), name, [](const QString& wanted, const CategoryNode& node) {
        return QString::compare(wanted, node.text, Qt::CaseInsensitive) < 0;
      });
  // The returned reference points into the vector and is invalidated by the next insertion.
  return *children.insert(at, CategoryNode{categoryKey(fileIndex), name, kCategoryImage, QString(), {}});
}

QStringList CategoryTree::categoryNamesInFileOrder() const {
  std::vector<std::pair<int, QString>> indexed;
  indexed.reserve(root_.children.size());
  for (const CategoryNode& category : root_.children) {
    // Keys not of the "cat_<n>" form get -1 and sort first.
    indexed.emplace_back(categoryFileIndex(category.key), category.text);
  }
  // Stable, so entries with the same index keep their alphabetical tree order.
  std::stable_sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList names;
  names.reserve(static_cast<qsizetype>(indexed.size()));
  for (const auto& entry : indexed) names << entry.second;
  return names;
}

const CategoryNode* CategoryTree::find(const QString& key) const {
  // findIn tests only children, so the root's own key is checked here.
  if (key == root_.key) return &root_;
  return findIn(root_, key, nullptr);
}

const CategoryNode* CategoryTree::parentOf(const QString& key) const {
  const CategoryNode* parent = nullptr;
  // The root never matches in findIn, so its parent is nullptr, as for an unknown key.
  return findIn(root_, key, &parent) ? parent : nullptr;
}

bool CategoryTree::isRootKey(const QString& key) { return key == rootKey(); }

bool CategoryTree::isFeedKey(const QString& key) { return key.contains(QLatin1Char('-')); }

// Anything that is neither the root nor dashed counts, account keys included.
bool CategoryTree::isCategoryKey(const QString& key) { return !isRootKey(key) && !isFeedKey(key); }

QString CategoryTree::categoryKey(int fileIndex) { return kCategoryPrefix + QString::number(fileIndex); }

int CategoryTree::categoryFileIndex(const QString& key) {
  if (!key.startsWith(kCategoryPrefix)) return -1;
  bool ok = false;
  const int index = key.mid(kCategoryPrefix.size()).toInt(&ok);
  // e.g. "cat_7" gives 7; "cat_x" and "cat_-3" give -1.
  return ok && index >= 0 ? index : -1;
}

QString CategoryTree::accountKey(const QString& accountId) { return kAccountPrefix + withoutDashes(accountId); }

// e.g. account "a-b" and remote id "-5" give "acct_ab_m5".
QString CategoryTree::accountCategoryKey(const QString& accountId, const QString& remoteId) {
  // Server ids are numbers; a negative one keeps its sign apart from the account's id.
  return accountKey(accountId) + QLatin1Char('_') + QString(remoteId).replace(QLatin1Char('-'), QLatin1Char('m'));
}

bool CategoryTree::isAccountKey(const QString& key) { return key.startsWith(kAccountPrefix); }

}  // namespace tidewell
