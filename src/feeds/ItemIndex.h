#pragma once

#include "core/AppPaths.h"
#include "query/Query.h"
#include "query/QueryItem.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QObject;
class QSqlError;
class QSqlQuery;

namespace tidewell {

// Unread, total and starred items of one feed.
struct FeedCounts {
  int unread = 0;
  int total = 0;
  int starred = 0;
  bool operator==(const FeedCounts&) const = default;
};

struct ItemSearch {
  QStringList words;  // every word must match, in the title or the body text
  QString feedId;     // empty: all feeds
  bool starredOnly = false;
  int limit = -1;           // -1: no limit
  bool prefixLast = false;  // the last word may be the start of a longer one (typing)
};

// What a query of the search language runs over.
struct QueryScope {
  std::vector<QueryFeed> feeds;  // the subscribed feeds, for feed: and category:
  QString feedId;                // one feed only (a viewer's filter); empty: every feed
  QDateTime now = QDateTime::currentDateTimeUtc();
};

// A label and its items (hidden ones left out).
struct LabelCount {
  QString name;  // as its first item spells it
  int unread = 0;
  int total = 0;
  bool operator==(const LabelCount&) const = default;
};

struct ItemHit {
  QString feedId;
  QString itemId;
  int occurrence = 0;  // among the feed's stored items with the same id
  QString title;
  QString dateKey;  // "" for an item without a usable date
  bool unread = false;
  bool starred = false;
  QStringList labels;
};

// A derived index of every item store, kept in SQLite beside them
// (ItemIndex.sqlite): per feed the counts the tree shows, per item what a
// search, a smart feed or the Starred node needs (marks, date, enclosure,
// labels), and the title, the body text (without HTML) and the author in an
// FTS5 table that folds case and accents. Items a rule hid are kept but
// counted and listed nowhere. The stores remain the
// record of truth: each feed is re-read from its store whenever the store's
// size or modification time differs from what the index recorded, so changes
// by another process, an older version or a crash between a store's save and
// the index's update are picked up by the next refresh. A missing index is
// built silently; a damaged one is replaced by a new one.
class ItemIndex {
 public:
  enum class OpenState { Opened, Created, Replaced, Failed };

  explicit ItemIndex(AppPaths paths);
  ~ItemIndex();
  ItemIndex(const ItemIndex&) = delete;
  ItemIndex& operator=(const ItemIndex&) = delete;

  static QString fileName();  // "ItemIndex.sqlite"
  QString path() const;

  // Opens (or creates, or replaces a damaged) index file. Later calls do
  // nothing and return the first call's state. Every other operation opens
  // on demand.
  OpenState open();
  OpenState openState() const { return state_; }

  // Brings these feeds in line with their stores and forgets feeds not
  // listed. Returns how many feeds were re-read.
  int sync(const QStringList& feedIds);
  // One feed only; forget drops it (its store is gone).
  bool refresh(const QString& feedId);
  void forget(const QString& feedId);

  FeedCounts counts(const QString& feedId);
  QHash<QString, FeedCounts> allCounts();

  // Newest first (by date key, then by store position).
  std::vector<ItemHit> search(const ItemSearch& query);
  // The items a query of the search language means, newest first; limit -1: all.
  std::vector<ItemHit> find(const Query& query, const QueryScope& scope, int limit = -1);
  // How many items the query means: unread, total and starred.
  FeedCounts count(const Query& query, const QueryScope& scope);
  // Every label with its items, by name.
  std::vector<LabelCount> labelCounts();

  // sync and refresh on the index's own thread, so a window never waits for
  // the stores to be read; done follows on context's thread while it lives.
  // Reads (counts, search) may run on any thread meanwhile.
  void syncLater(const QStringList& feedIds, QObject* context, std::function<void()> done);
  void refreshLater(const QStringList& feedIds, QObject* context, std::function<void()> done);
  // Any work over the index on its own thread, after what was asked before.
  void later(std::function<void()> work, QObject* context, std::function<void()> done);
  // Blocks until the index's own thread has nothing left to do.
  void waitForWrites();

 private:
  struct Recorded;
  bool ensureOpen();
  bool createSchema();
  void replaceDamaged();
  bool reindex(const QString& feedId, qint64 size, qint64 mtime);
  bool recordedMatches(const QString& feedId, qint64 size, qint64 mtime);
  bool noteError(const QSqlError& error);
  bool recoverFromDamage();
  std::vector<ItemHit> hits(const QString& where, const QVariantList& values, int limit, bool fromText);
  // Runs a read, once more after a damaged file was replaced; nothing when it failed.
  std::optional<QSqlQuery> run(const QString& sql, const QVariantList& values);
  QSqlDatabase db() const;

  AppPaths paths_;
  QString connection_;
  mutable std::mutex connectionsMutex_;
  mutable QStringList connections_;
  mutable QHash<QString, int> openedGeneration_;
  std::atomic<int> generation_{0};
  std::mutex openMutex_;
  QThreadPool writer_;
  std::atomic<OpenState> state_{OpenState::Failed};
  bool opened_ = false;
  std::atomic<bool> damaged_{false};
  QStringList synced_;  // the feeds of the last sync, to build a replaced index again
};

}  // namespace tidewell
