#pragma once

#include "core/UserMessages.h"
#include "feeddb/FeedRecord.h"
#include "feeddb/FeedsDocument.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <sys/stat.h>

namespace tidewell {

// Many feeds added to feeds.fdb with one load and one save, as an imported
// list needs: categories, duplicates and each category's room are looked up
// in tables built once, so adding n feeds takes time in proportion to n (one
// mFeeds call per feed loads and saves the whole file each time). The same
// matching rules as mFeeds and mCategories. Belongs to one thread at a time.
class FeedBatch {
 public:
  FeedBatch(QString feedsDbPath, UserMessages& messages);

  // Reads the file (reported through the messages on failure); the tables start empty.
  bool load();
  // True when the file on disk is still the one load() read: nothing else
  // saved it since, so the loaded document can be worked on and saved.
  bool unchangedOnDisk() const;

  bool hasCategory(const QString& name);
  // The category, appended when missing.
  bool ensureCategory(const QString& name);
  // How many more feeds the category can take (a missing one: all of them).
  int room(const QString& category);
  // True when record.category holds a feed of record.name or record.url (case-insensitively).
  bool exists(const FeedRecord& record);
  // True when the category holds a feed of this address (case-insensitively).
  bool hasUrl(const QString& category, const QString& url);
  // Appends the feed to its category, which must exist and have room.
  bool add(const FeedRecord& record);
  bool changed() const { return changed_; }
  // Writes the document back (atomically) when something was added.
  bool save();

 private:
  struct Category {
    pugi::xml_node node;
    bool indexed = false;
    QSet<QString> names;  // lower case
    QSet<QString> urls;   // lower case
  };
  Category* category(const QString& name);
  void index(Category& category);

  QString path_;
  UserMessages& messages_;
  FeedsDocument document_;
  QHash<QString, Category> categories_;  // by lower-case name: the first of that name
  struct stat loaded_ {};
  bool changed_ = false;
};

}  // namespace tidewell
