#include "feeds/ItemIndex.h"

#include "core/SilentMessages.h"
#include "core/UserMessages.h"
#include "feeds/FeedDates.h"
#include "feeds/FeedItem.h"
#include "feeds/IndexQuery.h"
#include "feeds/ItemStore.h"
#include "feeds/ItemTitle.h"
#include "feeds/SearchText.h"
#include "query/QueryFold.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace tidewell {

namespace {

// Raised whenever the tables change shape or what they hold (2: titles as
// they show, without markup; 3: labels, hidden items, authors, enclosures
// and titles beside the marks, for the search language): an index of another
// version is built again from the stores.
const char* const kSchemaVersion = "3";

// A store written less than this long before it was read may be written
// again within the same tick of the file system's clock, keeping its size and
// time: such a record is not trusted, and the next refresh reads it again.
constexpr qint64 kRacyWindowMs = 2000;
constexpr qint64 kMissingStore = -2;
constexpr qint64 kRecheck = -1;

// SQLite's result codes for a file that is not (or no longer) a database.
bool isDamage(const QSqlError& error) {
  const QString code = error.nativeErrorCode();
  return code == QLatin1String("11") || code == QLatin1String("26");
}

quint64 contentHash(const StoredItem& item) {
  size_t seed = qHash(item.title, size_t(0x7e11));
  seed = qHash(item.body(), seed);
  seed = qHash(item.author, seed);
  return qHash(item.date, seed);
}

// An item's labels as one column, to see at a glance whether they changed.
QString labelsText(const StoredItem& item) { return item.labels.join(QLatin1Char('\n')); }

qint64 dateKeyNumber(const QString& storedDate) {
  FeedItem fields;
  ItemStore::SplitStoredDate(storedDate, fields);
  bool ok = false;
  const qint64 key = DateKey(fields).toLongLong(&ok);
  return ok ? key : 0;
}

// One FTS5 phrase per word, so punctuation inside a word cannot turn into
// query syntax; words without a letter or digit give no token and are left
// out. Empty when nothing is left to match.
QString matchExpression(const QStringList& words, bool prefixLast) {
  QStringList phrases;
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString& word = words[i];
    bool hasToken = false;
    for (QChar c : word) hasToken = hasToken || c.isLetterOrNumber();
    if (!hasToken) continue;
    QString phrase =
        QLatin1Char('"') + QString(word).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    if (prefixLast && i == words.size() - 1) phrase += QLatin1Char('*');
    phrases << phrase;
  }
  return phrases.join(QLatin1Char(' '));
}

}  // namespace

struct ItemIndex::Recorded {
  qint64 rowid = 0;
  qint64 seq = 0;
  int occurrence = 0;
  bool unread = false;
  bool starred = false;
  qint64 dateKey = 0;
  QString itemId;
  bool enclosure = false;
  bool hidden = false;
  QString labels;
};

ItemIndex::ItemIndex(AppPaths paths)
    : paths_(std::move(paths)),
      connection_(QStringLiteral("itemindex-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  // One thread for the index's writes, kept for the program's life: its
  // connection belongs to it.
  writer_.setMaxThreadCount(1);
  writer_.setExpiryTimeout(-1);
}

ItemIndex::~ItemIndex() {
  writer_.waitForDone();
  const std::lock_guard lock(connectionsMutex_);
  for (const QString& name : std::as_const(connections_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(name, false);
      if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
}

// SQLite connections belong to the thread that made them: each thread that
// uses the index gets its own (WAL lets readers go on while one writes), and
// one made before the file was replaced is opened again.
QSqlDatabase ItemIndex::db() const {
  const QString name =
      connection_ + QLatin1Char('-') + QString::number(reinterpret_cast<quintptr>(QThread::currentThread()));
  const int generation = generation_.load();
  const std::lock_guard lock(connectionsMutex_);
  if (QSqlDatabase::contains(name)) {
    QSqlDatabase existing = QSqlDatabase::database(name, false);
    if (openedGeneration_.value(name) == generation) {
      if (!existing.isOpen()) existing.open();
      return existing;
    }
    existing.close();
    existing.open();
    openedGeneration_.insert(name, generation);
    return existing;
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(path());
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
  db.open();
  connections_.append(name);
  openedGeneration_.insert(name, generation);
  return db;
}

void ItemIndex::later(std::function<void()> work, QObject* context, std::function<void()> done) {
  QPointer<QObject> guard(context);
  writer_.start([guard, work = std::move(work), done = std::move(done)] {
    work();
    if (guard)
      QMetaObject::invokeMethod(
          guard,
          [guard, done] {
            if (guard && done) done();
          },
          Qt::QueuedConnection);
  });
}

void ItemIndex::syncLater(const QStringList& feedIds, QObject* context, std::function<void()> done) {
  later([this, feedIds] { sync(feedIds); }, context, std::move(done));
}

void ItemIndex::refreshLater(const QStringList& feedIds, QObject* context, std::function<void()> done) {
  later(
      [this, feedIds] {
        for (const QString& id : feedIds) refresh(id);
      },
      context, std::move(done));
}

void ItemIndex::waitForWrites() { writer_.waitForDone(); }

QString ItemIndex::fileName() { return QStringLiteral("ItemIndex.sqlite"); }
QString ItemIndex::path() const { return paths_.file(fileName()); }

ItemIndex::OpenState ItemIndex::open() {
  const std::lock_guard lock(openMutex_);
  if (opened_) return state_;
  opened_ = true;
  const bool existed = QFileInfo::exists(path());
  QSqlDatabase db = this->db();
  if (!db.isOpen()) {
    state_ = OpenState::Failed;
    return state_;
  }
  QSqlQuery check(db);
  const bool readable = check.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")) && check.next();
  const QString version = readable ? check.value(0).toString() : QString();
  check.finish();
  if (version == QLatin1String(kSchemaVersion)) {
    state_ = OpenState::Opened;
  } else if (!existed) {
    state_ = createSchema() ? OpenState::Created : OpenState::Failed;
  } else {
    replaceDamaged();
    // An index of an earlier version is not damaged: it is simply made anew.
    if (readable && state_ == OpenState::Replaced) state_ = OpenState::Created;
  }
  if (state_ != OpenState::Failed) {
    QSqlQuery pragma(this->db());
    // WAL: the desktop program and a script may read while the other writes;
    // a crash loses at most the last transactions, which the stores' times
    // bring back.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
  }
  return state_;
}

bool ItemIndex::createSchema() {
  QSqlDatabase db = this->db();
  QSqlQuery q(db);
  const char* const statements[] = {
      "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT)",
      "CREATE TABLE IF NOT EXISTS feeds(id TEXT PRIMARY KEY, size INTEGER, mtime INTEGER, unread INTEGER, "
      "total INTEGER, starred INTEGER)",
      "CREATE TABLE IF NOT EXISTS items(rowid INTEGER PRIMARY KEY, feed TEXT NOT NULL, seq INTEGER, item_id TEXT, "
      "occurrence INTEGER, unread INTEGER, starred INTEGER, datekey INTEGER, hash INTEGER, enclosure INTEGER, "
      "hidden INTEGER, labels TEXT, title TEXT)",
      // One row per label of an item, its name folded for label: and as first written for the tree.
      "CREATE TABLE IF NOT EXISTS item_labels(item INTEGER NOT NULL, folded TEXT NOT NULL, name TEXT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS item_labels_by_name ON item_labels(folded)",
      "CREATE INDEX IF NOT EXISTS item_labels_by_item ON item_labels(item)",
      "CREATE INDEX IF NOT EXISTS items_by_feed ON items(feed)",
      "CREATE INDEX IF NOT EXISTS items_by_date ON items(datekey, seq)",
      "CREATE INDEX IF NOT EXISTS items_starred ON items(starred) WHERE starred = 1",
      // The marks a smart feed asks for most, readable without the rows' texts.
      "CREATE INDEX IF NOT EXISTS items_marks ON items(hidden, unread, starred, feed, datekey)",
      // unicode61 folds case; remove_diacritics 2 also folds accents of
      // letters written with combining marks.
      "CREATE VIRTUAL TABLE IF NOT EXISTS items_text USING fts5(title, body, author, "
      "tokenize = 'unicode61 remove_diacritics 2')",
  };
  for (const char* statement : statements) {
    if (!q.exec(QString::fromLatin1(statement))) return false;
  }
  return q.exec(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES ('schema', '%1')")
                    .arg(QLatin1String(kSchemaVersion)));
}

// The index is derived: a damaged file is dropped and built again from the stores.
void ItemIndex::replaceDamaged() {
  this->db().close();
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path() + QLatin1String(suffix));
  // Every thread's connection opens the new file on its next use.
  generation_.fetch_add(1);
  state_ = this->db().isOpen() && createSchema() ? OpenState::Replaced : OpenState::Failed;
}

bool ItemIndex::ensureOpen() {
  open();
  return state_ != OpenState::Failed;
}

// Remembers whether a failed statement met a damaged file; always false, for
// the caller's return.
bool ItemIndex::noteError(const QSqlError& error) {
  if (isDamage(error)) damaged_ = true;
  return false;
}

// After a failure: a damaged file is replaced and built again from the
// stores of the last sync. False when there was nothing to recover from.
bool ItemIndex::recoverFromDamage() {
  if (!damaged_) return false;
  damaged_ = false;
  replaceDamaged();
  if (state_ == OpenState::Failed) return false;
  const QStringList feeds = synced_;
  if (!feeds.isEmpty()) sync(feeds);
  return true;
}

bool ItemIndex::recordedMatches(const QString& feedId, qint64 size, qint64 mtime) {
  QSqlQuery q(db());
  q.prepare(QStringLiteral("SELECT size, mtime FROM feeds WHERE id = ?"));
  q.addBindValue(feedId);
  if (!q.exec()) return noteError(q.lastError());
  if (!q.next()) return false;
  return q.value(0).toLongLong() == size && q.value(1).toLongLong() == mtime;
}

int ItemIndex::sync(const QStringList& feedIds) {
  if (!ensureOpen()) return 0;
  synced_ = feedIds;
  for (int attempt = 0; attempt < 2; ++attempt) {
    QSqlDatabase db = this->db();
    QHash<QString, std::pair<qint64, qint64>> recorded;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.exec(QStringLiteral("SELECT id, size, mtime FROM feeds")) || noteError(q.lastError());
    while (ok && q.next()) recorded.insert(q.value(0).toString(), {q.value(1).toLongLong(), q.value(2).toLongLong()});
    if (ok && q.lastError().isValid()) ok = noteError(q.lastError());
    q.finish();
    int reread = 0;
    QSet<QString> wanted;
    QStringList storeless;  // never seen and without a store: nothing to read
    for (const QString& id : feedIds) {
      if (!ok) break;
      wanted.insert(id);
      const QFileInfo info(paths_.itemStore(id));
      const qint64 size = info.exists() ? info.size() : kMissingStore;
      const qint64 mtime = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
      const auto found = recorded.constFind(id);
      if (found != recorded.constEnd() && found->first == size && found->second == mtime) continue;
      if (found == recorded.constEnd() && size == kMissingStore) {
        storeless << id;
        continue;
      }
      ok = reindex(id, size, mtime);
      ++reread;
    }
    // Thousands of new feeds (an imported list) are recorded in one
    // transaction, not one commit each.
    if (ok && !storeless.isEmpty()) {
      ok = db.transaction() || noteError(db.lastError());
      QSqlQuery record(db);
      record.prepare(QStringLiteral(
          "INSERT OR REPLACE INTO feeds(id, size, mtime, unread, total, starred) VALUES (?, ?, 0, 0, 0, 0)"));
      for (const QString& id : storeless) {
        if (!ok) break;
        record.addBindValue(id);
        record.addBindValue(kMissingStore);
        ok = record.exec() || noteError(record.lastError());
      }
      if (ok) {
        ok = db.commit() || noteError(db.lastError());
      } else {
        db.rollback();
      }
      reread += static_cast<int>(storeless.size());
    }
    for (auto it = recorded.constBegin(); ok && it != recorded.constEnd(); ++it) {
      if (!wanted.contains(it.key())) forget(it.key());
    }
    if (ok) return reread;
    // A damaged file is replaced; the second pass builds it from the stores.
    if (!damaged_) return reread;
    damaged_ = false;
    replaceDamaged();
    if (state_ == OpenState::Failed) return reread;
  }
  return 0;
}

bool ItemIndex::refresh(const QString& feedId) {
  if (!ensureOpen()) return false;
  const QFileInfo info(paths_.itemStore(feedId));
  const qint64 size = info.exists() ? info.size() : kMissingStore;
  const qint64 mtime = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
  if (recordedMatches(feedId, size, mtime)) return true;
  if (reindex(feedId, size, mtime)) return true;
  if (!recoverFromDamage()) return false;
  return reindex(feedId, size, mtime);
}

void ItemIndex::forget(const QString& feedId) {
  if (!ensureOpen()) return;
  QSqlDatabase db = this->db();
  db.transaction();
  QSqlQuery q(db);
  q.prepare(QStringLiteral("DELETE FROM items_text WHERE rowid IN (SELECT rowid FROM items WHERE feed = ?)"));
  q.addBindValue(feedId);
  q.exec();
  q.prepare(QStringLiteral("DELETE FROM item_labels WHERE item IN (SELECT rowid FROM items WHERE feed = ?)"));
  q.addBindValue(feedId);
  q.exec();
  q.prepare(QStringLiteral("DELETE FROM items WHERE feed = ?"));
  q.addBindValue(feedId);
  q.exec();
  q.prepare(QStringLiteral("DELETE FROM feeds WHERE id = ?"));
  q.addBindValue(feedId);
  q.exec();
  db.commit();
}

// Re-reads one store and brings its rows in line: an item whose text is
// unchanged keeps its row and only its flags and position are updated, so a
// read mark or a star costs one row, not the feed's whole text again.
bool ItemIndex::reindex(const QString& feedId, qint64 size, qint64 mtime) {
  StoredItems stored;
  if (size != kMissingStore) {
    SilentMessages silent;
    // A store that does not load counts as empty until it is mended.
    if (auto loaded = ItemStore(paths_.itemStore(feedId)).LoadStoredItems(silent)) stored = std::move(*loaded);
  }
  QSqlDatabase db = this->db();
  if (!db.transaction()) return noteError(db.lastError());
  auto fail = [&](const QSqlQuery& failing) {
    noteError(failing.lastError());
    db.rollback();
    return false;
  };

  QMultiHash<quint64, Recorded> known;
  {
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT rowid, hash, seq, occurrence, unread, starred, datekey, item_id, enclosure, hidden, "
                       "labels FROM items WHERE feed = ?"));
    q.addBindValue(feedId);
    if (!q.exec()) return fail(q);
    while (q.next()) {
      Recorded row{q.value(0).toLongLong(), q.value(2).toLongLong(), q.value(3).toInt(),    q.value(4).toBool(),
                   q.value(5).toBool(),     q.value(6).toLongLong(), q.value(7).toString(), q.value(8).toBool(),
                   q.value(9).toBool(),     q.value(10).toString()};
      known.insert(q.value(1).toULongLong(), row);
    }
  }

  QSqlQuery update(db);
  update.prepare(
      QStringLiteral("UPDATE items SET seq = ?, occurrence = ?, unread = ?, starred = ?, datekey = ?, item_id = ?, "
                     "enclosure = ?, hidden = ?, labels = ? WHERE rowid = ?"));
  QSqlQuery insert(db);
  insert.prepare(
      QStringLiteral("INSERT INTO items(feed, seq, item_id, occurrence, unread, starred, datekey, hash, enclosure, "
                     "hidden, labels, title) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  QSqlQuery insertText(db);
  insertText.prepare(QStringLiteral("INSERT INTO items_text(rowid, title, body, author) VALUES (?, ?, ?, ?)"));
  QSqlQuery dropLabels(db);
  dropLabels.prepare(QStringLiteral("DELETE FROM item_labels WHERE item = ?"));
  QSqlQuery insertLabel(db);
  insertLabel.prepare(QStringLiteral("INSERT INTO item_labels(item, folded, name) VALUES (?, ?, ?)"));
  // The failing statement, or none.
  auto writeLabels = [&](const QVariant& rowid, const StoredItem& item, bool replacing) -> QSqlQuery* {
    if (replacing) {
      dropLabels.addBindValue(rowid);
      if (!dropLabels.exec()) return &dropLabels;
    }
    for (const QString& name : item.labels) {
      insertLabel.addBindValue(rowid);
      insertLabel.addBindValue(QueryFold::label(name));
      insertLabel.addBindValue(name);
      if (!insertLabel.exec()) return &insertLabel;
    }
    return nullptr;
  };

  FeedCounts counts;
  for (qsizetype seq = 0; seq < static_cast<qsizetype>(stored.items.size()); ++seq) {
    const StoredItem& item = stored.items[static_cast<size_t>(seq)];
    const bool unread = item.status.trimmed().toInt() == 0;
    const qint64 dateKey = dateKeyNumber(item.date);
    const bool enclosure = !item.media.trimmed().isEmpty();
    const QString labels = labelsText(item);
    // A hidden item is kept (it must not come back as new) but counts nowhere.
    if (!item.hidden) {
      ++counts.total;
      if (unread) ++counts.unread;
      if (item.starred) ++counts.starred;
    }
    const quint64 hash = contentHash(item);
    auto found = known.find(hash);
    if (found != known.end()) {
      const Recorded row = *found;
      known.erase(found);
      if (row.seq == seq && row.occurrence == item.occurrence && row.unread == unread && row.starred == item.starred &&
          row.dateKey == dateKey && row.itemId == item.id && row.enclosure == enclosure && row.hidden == item.hidden &&
          row.labels == labels) {
        continue;
      }
      update.addBindValue(seq);
      update.addBindValue(item.occurrence);
      update.addBindValue(unread ? 1 : 0);
      update.addBindValue(item.starred ? 1 : 0);
      update.addBindValue(dateKey);
      update.addBindValue(item.id);
      update.addBindValue(enclosure ? 1 : 0);
      update.addBindValue(item.hidden ? 1 : 0);
      update.addBindValue(labels);
      update.addBindValue(row.rowid);
      if (!update.exec()) return fail(update);
      if (row.labels == labels) continue;
      if (QSqlQuery* failed = writeLabels(row.rowid, item, true)) return fail(*failed);
      continue;
    }
    insert.addBindValue(feedId);
    insert.addBindValue(seq);
    insert.addBindValue(item.id);
    insert.addBindValue(item.occurrence);
    insert.addBindValue(unread ? 1 : 0);
    insert.addBindValue(item.starred ? 1 : 0);
    insert.addBindValue(dateKey);
    insert.addBindValue(static_cast<qint64>(hash));
    insert.addBindValue(enclosure ? 1 : 0);
    insert.addBindValue(item.hidden ? 1 : 0);
    insert.addBindValue(labels);
    // Beside the full-text table's copy, so that a list reads it without a look-up there.
    insert.addBindValue(ItemTitle::text(item.title));
    if (!insert.exec()) return fail(insert);
    const QVariant rowid = insert.lastInsertId();
    insertText.addBindValue(rowid);
    insertText.addBindValue(ItemTitle::text(item.title));
    insertText.addBindValue(SearchableText(item.body()));
    insertText.addBindValue(item.author);
    if (!insertText.exec()) return fail(insertText);
    if (QSqlQuery* failed = writeLabels(rowid, item, false)) return fail(*failed);
  }

  if (!known.isEmpty()) {
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM items WHERE rowid = ?"));
    QSqlQuery removeText(db);
    removeText.prepare(QStringLiteral("DELETE FROM items_text WHERE rowid = ?"));
    for (const Recorded& row : std::as_const(known)) {
      remove.addBindValue(row.rowid);
      removeText.addBindValue(row.rowid);
      if (!remove.exec()) return fail(remove);
      if (!removeText.exec()) return fail(removeText);
      if (!row.labels.isEmpty()) {
        dropLabels.addBindValue(row.rowid);
        if (!dropLabels.exec()) return fail(dropLabels);
      }
    }
  }

  // A store written just now could change again within the same clock tick
  // without its size or time showing it: recorded so it is read once more.
  const bool racy = size != kMissingStore && QDateTime::currentMSecsSinceEpoch() - mtime < kRacyWindowMs;
  QSqlQuery record(db);
  record.prepare(QStringLiteral(
      "INSERT OR REPLACE INTO feeds(id, size, mtime, unread, total, starred) VALUES (?, ?, ?, ?, ?, ?)"));
  record.addBindValue(feedId);
  record.addBindValue(racy ? kRecheck : size);
  record.addBindValue(mtime);
  record.addBindValue(counts.unread);
  record.addBindValue(counts.total);
  record.addBindValue(counts.starred);
  if (!record.exec()) return fail(record);
  if (db.commit()) return true;
  noteError(db.lastError());
  db.rollback();
  return false;
}

FeedCounts ItemIndex::counts(const QString& feedId) {
  FeedCounts counts;
  if (!ensureOpen()) return counts;
  QSqlQuery q(db());
  q.prepare(QStringLiteral("SELECT unread, total, starred FROM feeds WHERE id = ?"));
  q.addBindValue(feedId);
  if (q.exec() && q.next()) counts = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
  return counts;
}

QHash<QString, FeedCounts> ItemIndex::allCounts() {
  QHash<QString, FeedCounts> all;
  if (!ensureOpen()) return all;
  QSqlQuery q(db());
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT id, unread, total, starred FROM feeds"))) return all;
  while (q.next()) all.insert(q.value(0).toString(), {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
  return all;
}

std::vector<ItemHit> ItemIndex::search(const ItemSearch& query) {
  const QString match = matchExpression(query.words, query.prefixLast);
  if (match.isEmpty() && !query.words.isEmpty()) return {};
  QString where;
  QVariantList values;
  if (!match.isEmpty()) {
    where += QStringLiteral(" AND items_text MATCH ?");
    values << match;
  }
  if (!query.feedId.isEmpty()) {
    where += QStringLiteral(" AND i.feed = ?");
    values << query.feedId;
  }
  if (query.starredOnly) where += QStringLiteral(" AND i.starred = 1");
  return hits(where, values, query.limit, !match.isEmpty());
}

std::vector<ItemHit> ItemIndex::find(const Query& query, const QueryScope& scope, int limit) {
  const IndexQuery condition(query, scope.feeds, scope.now);
  QString where;
  QVariantList values;
  if (!condition.match().isEmpty()) {
    where += QStringLiteral(" AND items_text MATCH ?");
    values << condition.match();
  }
  where += QStringLiteral(" AND ") + condition.sql();
  values << condition.values();
  if (!scope.feedId.isEmpty()) {
    where += QStringLiteral(" AND i.feed = ?");
    values << scope.feedId;
  }
  return hits(where, values, limit, !condition.match().isEmpty());
}

std::vector<ItemHit> ItemIndex::hits(const QString& where, const QVariantList& values, int limit, bool fromText) {
  std::vector<ItemHit> hits;
  if (!ensureOpen()) return hits;
  // From the full-text table's matches when there are such, else from every
  // item. CROSS JOIN keeps that order: left to choose, SQLite may walk the
  // items and ask the full-text table about each one, a hundred times slower.
  QString sql =
      QStringLiteral("SELECT i.feed, i.item_id, i.occurrence, i.title, i.datekey, i.unread, i.starred, i.labels ") +
      (fromText ? QStringLiteral("FROM items_text CROSS JOIN items i ON i.rowid = items_text.rowid WHERE i.hidden = 0")
                : QStringLiteral("FROM items i WHERE i.hidden = 0"));
  sql += where + QStringLiteral(" ORDER BY i.datekey DESC, i.seq DESC");
  if (limit >= 0) sql += QStringLiteral(" LIMIT %1").arg(limit);
  std::optional<QSqlQuery> q = run(sql, values);
  if (!q) return hits;
  while (q->next()) {
    const qint64 key = q->value(4).toLongLong();
    hits.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toInt(), q->value(3).toString(),
                    key > 0 ? QString::number(key) : QString(), q->value(5).toBool(), q->value(6).toBool(),
                    q->value(7).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)});
  }
  return hits;
}

FeedCounts ItemIndex::count(const Query& query, const QueryScope& scope) {
  FeedCounts counts;
  if (!ensureOpen()) return counts;
  const IndexQuery condition(query, scope.feeds, scope.now);
  QString sql = QStringLiteral("SELECT COUNT(*), TOTAL(i.unread), TOTAL(i.starred) FROM ");
  QVariantList values;
  if (condition.match().isEmpty()) {
    sql += QStringLiteral("items i WHERE i.hidden = 0 AND ");
  } else {
    sql += QStringLiteral(
        "items_text CROSS JOIN items i ON i.rowid = items_text.rowid WHERE items_text MATCH ? AND i.hidden = 0 AND ");
    values << condition.match();
  }
  sql += condition.sql();
  values << condition.values();
  if (!scope.feedId.isEmpty()) {
    sql += QStringLiteral(" AND i.feed = ?");
    values << scope.feedId;
  }
  std::optional<QSqlQuery> q = run(sql, values);
  if (q && q->next()) counts = {q->value(1).toInt(), q->value(0).toInt(), q->value(2).toInt()};
  return counts;
}

std::vector<LabelCount> ItemIndex::labelCounts() {
  std::vector<LabelCount> labels;
  if (!ensureOpen()) return labels;
  // One name per label: the spelling its first item gave it.
  std::optional<QSqlQuery> q =
      run(QStringLiteral(
              "SELECT MIN(l.name), COUNT(*), TOTAL(i.unread) FROM item_labels l JOIN items i ON i.rowid = l.item "
              "WHERE i.hidden = 0 GROUP BY l.folded ORDER BY l.folded"),
          {});
  while (q && q->next()) labels.push_back({q->value(0).toString(), q->value(2).toInt(), q->value(1).toInt()});
  return labels;
}

// A replaced index is a new connection: the query is made afresh for the retry.
std::optional<QSqlQuery> ItemIndex::run(const QString& sql, const QVariantList& values) {
  std::optional<QSqlQuery> q;
  auto attempt = [&]() {
    q.emplace(db());
    // Read once, front to back: without this Qt keeps every row for seeking back.
    q->setForwardOnly(true);
    q->prepare(sql);
    for (const QVariant& value : values) q->addBindValue(value);
    return q->exec() || noteError(q->lastError());
  };
  if (!attempt() && !(recoverFromDamage() && attempt())) return std::nullopt;
  return q;
}

}  // namespace tidewell
