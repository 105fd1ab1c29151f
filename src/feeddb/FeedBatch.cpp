/*
 * Wraps one FeedsDocument for a batch of additions. load() reads the file and maps each category's
 * lower-case name to its first node, while a category's lower-case feed names and URLs are
 * gathered only when a query or add first touches it. add() writes to the document and to those
 * sets together, so later duplicate checks see feeds added in the same batch. load() must come
 * first; save() writes only when something changed, and unchangedOnDisk() compares against a stat
 * snapshot taken at load.
 */
#include "feeddb/FeedBatch.h"

namespace tidewell {

namespace {

// The same inode, device, size and modification time to the nanosecond count as the same file.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

FeedBatch::FeedBatch(QString feedsDbPath, UserMessages& messages)
    : path_(std::move(feedsDbPath)), messages_(messages), document_(path_, messages_, QStringLiteral("AddFeed")) {}

bool FeedBatch::load() {
  categories_.clear();
  changed_ = false;
  if (!document_.load()) return false;
  // The snapshot is taken after a successful load; a failed stat leaves it zeroed.
  if (::stat(path_.toLocal8Bit().constData(), &loaded_) != 0) loaded_ = {};
  for (pugi::xml_node node : document_.categories().children()) {
    if (!FeedsDocument::isCategory(node)) continue;
    // The first category of a name is the one every operation finds.
    const QString key = FeedsDocument::categoryName(node).toLower();
    if (!categories_.contains(key)) categories_.insert(key, Category{node, false, {}, {}});
  }
  return true;
}

bool FeedBatch::unchangedOnDisk() const {
  struct stat now {};
  return !changed_ && ::stat(path_.toLocal8Bit().constData(), &now) == 0 && sameFile(now, loaded_);
}

FeedBatch::Category* FeedBatch::category(const QString& name) {
  const auto found = categories_.find(name.toLower());
  return found == categories_.end() ? nullptr : &found.value();
}

void FeedBatch::index(Category& category) {
  // Built once per category; after that, add() keeps the sets current.
  if (category.indexed) return;
  category.indexed = true;
  for (pugi::xml_node feed : category.node.children()) {
    if (!FeedsDocument::isFeed(feed)) continue;
    category.names.insert(FeedsDocument::feedName(feed).toLower());
    category.urls.insert(FeedsDocument::feedUrl(feed).toLower());
  }
}

bool FeedBatch::hasCategory(const QString& name) { return category(name) != nullptr; }

bool FeedBatch::ensureCategory(const QString& name) {
  if (hasCategory(name)) return true;
  const pugi::xml_node node = document_.appendCategory(name);
  if (!node) return false;
  changed_ = true;
  // A new category has no feeds, so it starts already indexed with empty sets.
  categories_.insert(name.toLower(), Category{node, true, {}, {}});
  return true;
}

int FeedBatch::room(const QString& name) {
  Category* found = category(name);
  // Delegated to the document's cached child count.
  return found ? document_.roomIn(found->node) : FeedsDocument::kMaxChildren;
}

bool FeedBatch::exists(const FeedRecord& record) {
  Category* found = category(record.category);
  if (!found) return false;
  index(*found);
  return found->names.contains(record.name.toLower()) || found->urls.contains(record.url.toLower());
}

bool FeedBatch::hasUrl(const QString& name, const QString& url) {
  Category* found = category(name);
  if (!found) return false;
  index(*found);
  return found->urls.contains(url.toLower());
}

bool FeedBatch::add(const FeedRecord& record) {
  Category* found = category(record.category);
  if (!found) return false;
  index(*found);
  // The document checks the characters and the room; the sets change only after it succeeds.
  if (!document_.appendFeed(found->node, record)) return false;
  changed_ = true;
  found->names.insert(record.name.toLower());
  found->urls.insert(record.url.toLower());
  return true;
}

bool FeedBatch::save() {
  // Nothing added means nothing to write, and that counts as success.
  if (!changed_) return true;
  return document_.save();
}

}  // namespace tidewell
