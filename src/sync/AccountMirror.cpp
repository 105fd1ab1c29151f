/*
 * Keeps an account's local copy in step with its server. It covers the account record in
 * accounts.xml, the per-feed item stores, and a SyncState that maps each server article to a feed
 * and item with its read and star marks. load must run first to fill account_ and state_. The
 * other methods change stores and state and set dirty_, and saveState writes the state file only
 * while dirty_ is set. Methods that rewrite accounts.xml through update also refresh account_, and
 * an ArticleMap built from state_ translates between article ids and item references.
 */
#include "sync/AccountMirror.h"

#include "core/SilentMessages.h"
#include "core/UserMessages.h"
#include "core/Utilities.h"
#include "feeds/FeedDates.h"
#include "feeds/ItemStore.h"
#include "sync/AccountsFile.h"
#include "sync/ArticleMap.h"
#include "sync/SyncError.h"
#include "sync/SyncFiles.h"
#include "sync/SyncTexts.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <map>

namespace tidewell {

namespace {

// How many stored items carry each item id; nullopt when the store cannot be read.
std::optional<QHash<QString, int>> storedIds(const QString& path) {
  // Silent, so an unreadable store shows no message. The caller only sees nullopt.
  SilentMessages silent;
  const std::optional<StoredItems> stored = ItemStore(path).LoadStoredItems(silent);
  if (!stored) return std::nullopt;
  QHash<QString, int> counts;
  // Several items can share an id. A store holding items a, a and b gives {a: 2, b: 1}.
  for (const StoredItem& item : stored->items) ++counts[item.id];
  return counts;
}

}  // namespace

AccountMirror::AccountMirror(AppPaths paths, QString accountId, RetentionPolicy retention)
    : paths_(std::move(paths)), accountId_(std::move(accountId)), retention_(retention) {}

ErrorInfo AccountMirror::filesError(const QString& description) const {
  return {static_cast<int>(SyncError::LocalFiles), account_.name, description};
}

Status AccountMirror::load() {
  Result<std::vector<Account>> accounts = AccountsFile(paths_).load();
  // The account is not known yet, so the error carries no name.
  if (!accounts) return Status::failure({static_cast<int>(SyncError::LocalFiles), {}, accounts.error().description});
  const Account* account = AccountsFile::byId(accounts.value(), accountId_);
  if (account == nullptr) {
    return Status::failure({static_cast<int>(SyncError::NoAccount), {}, sync_text::noAccount(accountId_)});
  }
  account_ = *account;
  Result<SyncState> state = SyncState::load(SyncFiles::stateFile(paths_, accountId_));
  if (!state) return Status::failure(filesError(state.error().description));
  state_ = std::move(state).value();
  return Status::success();
}

void AccountMirror::setCursor(const QString& cursor) {
  // Marks the state dirty only when the cursor actually changes.
  dirty_ = dirty_ || cursor != state_.cursor;
  state_.cursor = cursor;
}

void AccountMirror::noteSynced(bool full) {
  state_.lastSync = QDateTime::currentDateTimeUtc();
  // A full sync stamps both times with the same value.
  if (full) state_.lastFullCheck = state_.lastSync;
  dirty_ = true;
}

Status AccountMirror::saveState() {
  if (!dirty_) return Status::success();
  Status saved = state_.save(SyncFiles::stateFile(paths_, accountId_));
  if (!saved) return Status::failure(filesError(saved.error().description));
  dirty_ = false;
  return saved;
}

// Changes whose item has no article in the state are skipped and counted in dropped. Each article
// and field keeps one entry, at the place of its first change. For example, Read and then Unread
// of article X yields one entry with Unread set to true.
std::vector<RemoteStateChange> AccountMirror::outgoing(const std::vector<LocalChange>& changes, int* dropped) const {
  const ArticleMap map(state_);
  std::vector<RemoteStateChange> out;
  QHash<QString, size_t> at;  // article + field -> its place in out
  for (const LocalChange& change : changes) {
    const QString article = map.articleAt(change.feedId, {change.itemId, change.occurrence});
    if (article.isEmpty()) {
      if (dropped != nullptr) ++*dropped;
      continue;
    }
    // Read and Unread map to the Unread field, the others to Starred. The value is true for Unread
    // and Star, so Read sends unread = false.
    const bool read = change.kind == LocalChangeKind::Read || change.kind == LocalChangeKind::Unread;
    const RemoteStateChange remote{article, read ? RemoteField::Unread : RemoteField::Starred,
                                   change.kind == LocalChangeKind::Unread || change.kind == LocalChangeKind::Star};
    // The suffix keeps an article's read change and star change apart.
    const QString key = article + (read ? QStringLiteral("/u") : QStringLiteral("/s"));
    const auto found = at.constFind(key);
    if (found != at.constEnd()) {
      out[*found] = remote;  // the later change of the same field wins
    } else {
      at.insert(key, out.size());
      out.push_back(remote);
    }
  }
  return out;
}

void AccountMirror::noteSent(const std::vector<RemoteStateChange>& changes, SyncReport& report) {
  // The report counts every change by its value. Only articles already in the state get their
  // marks updated.
  dirty_ = dirty_ || !changes.empty();
  for (const RemoteStateChange& change : changes) {
    auto article = state_.articles.find(change.articleId);
    if (change.field == RemoteField::Unread) {
      ++(change.value ? report.sentUnread : report.sentRead);
      if (article != state_.articles.end()) article->unread = change.value;
    } else {
      ++(change.value ? report.sentStarred : report.sentUnstarred);
      if (article != state_.articles.end()) article->starred = change.value;
    }
  }
}

// Rebuilds the feed list in the server's order. A known remote id keeps its local id and is
// counted as changed when its title, URL or category differs. An unknown remote id gets a new
// local id, is counted as added, and is listed in newFeeds.
Status AccountMirror::applyTree(const RemoteTree& tree, SyncReport& report, std::vector<QString>* newFeeds) {
  std::vector<QString> removed;
  bool found = false;
  Status saved = AccountsFile(paths_).update([&](std::vector<Account>& accounts) {
    auto account = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.id == accountId_; });
    // found stays false, and the NoAccount failure is returned after update.
    if (account == accounts.end()) return false;
    found = true;
    std::vector<AccountFeed> feeds;
    for (const RemoteFeed& remote : tree.feeds) {
      AccountFeed feed;
      if (const AccountFeed* known = account->feedByRemoteId(remote.id)) {
        feed = *known;
        if (feed.title != remote.title || feed.url != remote.url || feed.categoryId != remote.categoryId) {
          ++report.feedsChanged;
        }
      } else {
        feed.id = util::NewFeedID();
        feed.remoteId = remote.id;
        ++report.feedsAdded;
        if (newFeeds != nullptr) newFeeds->push_back(remote.id);
      }
      feed.title = remote.title;
      feed.url = remote.url;
      feed.categoryId = remote.categoryId;
      feeds.push_back(std::move(feed));
    }
    QSet<QString> kept;
    for (const AccountFeed& feed : feeds) kept.insert(feed.id);
    // Local feeds whose ids were not carried over are the ones the server dropped.
    for (const AccountFeed& feed : account->feeds) {
      if (!kept.contains(feed.id)) removed.push_back(feed.id);
    }
    report.feedsRemoved += static_cast<int>(removed.size());
    std::vector<AccountCategory> categories;
    for (const RemoteCategory& category : tree.categories) categories.push_back({category.id, category.title});
    // The lambda's answer to update is whether the feeds or categories differ from what the file
    // held.
    const bool changed = feeds != account->feeds || categories != account->categories;
    account->feeds = std::move(feeds);
    account->categories = std::move(categories);
    // Refreshed inside the update so that account_ matches what was written.
    account_ = *account;
    return changed;
  });
  if (!saved) return Status::failure(filesError(saved.error().description));
  if (!found) {
    return Status::failure(
        {static_cast<int>(SyncError::NoAccount), account_.name, sync_text::noAccount(account_.name)});
  }
  // A feed the server no longer has goes with its items, as a deleted feed does.
  dirty_ = dirty_ || !removed.empty();
  for (const QString& id : removed) {
    QFile::remove(paths_.itemStore(id));
    QFile::remove(paths_.feedIcon(id));
    // erase returns the next iterator, so the loop advances only when it keeps an entry.
    for (auto it = state_.articles.begin(); it != state_.articles.end();) {
      it = it->feedId == id ? state_.articles.erase(it) : std::next(it);
    }
  }
  return Status::success();
}

Status AccountMirror::storeArticles(const std::vector<RemoteArticle>& articles, SyncReport& report) {
  std::map<QString, std::vector<const RemoteArticle*>> byFeed;
  QSet<QString> taken;
  for (const RemoteArticle& article : articles) {
    // Articles already in the state, and repeats within this batch, are skipped. Batches are
    // grouped by local feed id, and std::map handles those feeds in id order.
    if (state_.articles.contains(article.id) || taken.contains(article.id)) continue;
    const AccountFeed* feed = account_.feedByRemoteId(article.feedId);
    if (feed == nullptr) continue;  // the Archived feed, or a feed subscribed since the tree was read
    taken.insert(article.id);
    byFeed[feed->id].push_back(&article);
  }
  for (auto& [feedId, group] : byFeed) {
    const QString path = paths_.itemStore(feedId);
    const QString title = account_.feed(feedId)->title;
    // Items stored by a sync that stopped before it could remember them are
    // taken back instead of being stored twice.
    std::optional<QHash<QString, int>> stored = storedIds(path);
    if (!stored) return Status::failure(filesError(sync_text::storeFailed(title)));
    const ArticleMap map(state_);
    QHash<QString, int> orphans;
    // Orphans are items in the store beyond the articles that the state maps to them. With 3
    // stored items of id x and 1 mapped article, 2 are orphans, and the next 2 incoming articles
    // with item id x adopt them instead of being appended.
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
      const int kept = static_cast<int>(map.articlesUnder(feedId, it.key()).size());
      if (it.value() > kept) orphans.insert(it.key(), it.value() - kept);
    }
    // Oldest first: a store's order is the order items arrived in, which its
    // retention counts on.
    std::sort(group.begin(), group.end(), [](const RemoteArticle* a, const RemoteArticle* b) {
      const QString ka = DateKey(a->item);
      const QString kb = DateKey(b->item);
      // A shorter key sorts first, then by text, so "999" comes before "1000". Equal keys fall
      // back to the article ids.
      if (ka != kb) return ka.size() != kb.size() ? ka.size() < kb.size() : ka < kb;
      return SyncState::articleLess(a->id, b->id);
    });
    std::vector<ItemToAppend> append;
    std::vector<const RemoteArticle*> appended;
    for (const RemoteArticle* article : group) {
      const SyncedArticle synced{feedId, article->item.id, article->unread, article->starred, false};
      int& orphan = orphans[article->item.id];
      if (orphan > 0) {
        --orphan;
        dirty_ = true;
        // An adopted article goes into the state only, since its item is already in the store.
        state_.articles.insert(article->id, synced);
        continue;
      }
      // The store keeps a read flag, so the server's unread is inverted.
      append.push_back({article->item, !article->unread, article->starred});
      appended.push_back(article);
    }
    const MergeResult merged = ItemStore(path, retention_).AppendItems(append);
    // A failure stops at this feed. Feeds handled earlier keep their appended items and their
    // in-memory state.
    if (merged.fault != StoreFault::None) return Status::failure(filesError(sync_text::storeFailed(title)));
    dirty_ = dirty_ || !appended.empty();
    for (const RemoteArticle* article : appended) {
      state_.articles.insert(article->id, {feedId, article->item.id, article->unread, article->starred, false});
    }
    report.newItems += merged.added;
    // Appending under retention_ can drop old items, so their articles are marked gone.
    if (merged.removed > 0) markGone(feedId);
  }
  return Status::success();
}

// For each item id that still has live articles in the feed, the articles beyond the stored count
// are flagged gone, taken from the front of articlesUnder. For example, 3 articles under item x
// with 1 stored item marks the first 2.
void AccountMirror::markGone(const QString& feedId) {
  const std::optional<QHash<QString, int>> stored = storedIds(paths_.itemStore(feedId));
  if (!stored) return;
  const ArticleMap map(state_);
  QSet<QString> itemIds;
  for (const SyncedArticle& article : state_.articles) {
    if (article.feedId == feedId && !article.gone) itemIds.insert(article.itemId);
  }
  for (const QString& itemId : itemIds) {
    const std::vector<QString>& kept = map.articlesUnder(feedId, itemId);
    // The oldest go first, by retention as by hand.
    const int surplus = static_cast<int>(kept.size()) - stored->value(itemId);
    for (int k = 0; k < surplus; ++k) {
      state_.articles[kept[static_cast<size_t>(k)]].gone = true;
      dirty_ = true;
    }
  }
}

// The base holds every state article whose feed the account still has, with that feed's remote id
// and its marks. Articles of vanished feeds are left out.
StateQuery AccountMirror::stateQuery(const RemoteTree& tree, bool full) const {
  StateQuery query;
  query.tree = tree;
  query.lastSync = state_.lastSync;
  query.full = full;
  for (auto it = state_.articles.cbegin(); it != state_.articles.cend(); ++it) {
    const AccountFeed* feed = account_.feed(it->feedId);
    if (feed != nullptr) query.base.insert(it.key(), {feed->remoteId, it->unread, it->starred, it->detached});
  }
  return query;
}

Status AccountMirror::applyStates(const RemoteStates& states, const std::vector<LocalChange>& pending,
                                  SyncReport& report) {
  // Articles with a local change still waiting are skipped, so the server's values do not
  // overwrite marks that have not been sent yet.
  const ArticleMap map(state_);
  QSet<QString> waiting;
  for (const LocalChange& change : pending) {
    const QString article = map.articleAt(change.feedId, {change.itemId, change.occurrence});
    if (!article.isEmpty()) waiting.insert(article);
  }
  struct Planned {
    QString article;
    RemoteField field;
    bool value;
  };
  std::map<QString, std::vector<Planned>> byFeed;
  auto plan = [&](const QHash<QString, bool>& values, RemoteField field) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      const auto synced = state_.articles.constFind(it.key());
      if (synced == state_.articles.cend() || waiting.contains(it.key())) continue;
      const bool base = field == RemoteField::Unread ? synced->unread : synced->starred;
      // Only values that differ from the base are planned, grouped by local feed.
      if (base != it.value()) byFeed[synced->feedId].push_back({it.key(), field, it.value()});
    }
  };
  plan(states.unread, RemoteField::Unread);
  plan(states.starred, RemoteField::Starred);

  Status outcome = Status::success();
  for (const auto& [feedId, planned] : byFeed) {
    const QString path = paths_.itemStore(feedId);
    std::vector<ItemStateChange> changes;
    for (const Planned& p : planned) {
      const std::optional<ItemRef> item = map.itemOf(p.article);
      // No stored item: the store gets no change, but the base below still takes the server's
      // value.
      if (!item) continue;  // no longer stored: only the base follows
      ItemStateChange change{*item, {}, {}};
      if (p.field == RemoteField::Unread) {
        change.read = !p.value;
      } else {
        change.starred = p.value;
      }
      changes.push_back(change);
    }
    // A missing store file skips the store but still updates the base. A store that fails keeps
    // its base, so the next sync plans the same changes again.
    if (!changes.empty() && QFile::exists(path) && ItemStore(path).ApplyStates(changes) < 0) {
      // Left for the next sync: the base keeps what it had.
      const AccountFeed* feed = account_.feed(feedId);
      outcome = Status::failure(filesError(sync_text::storeFailed(feed != nullptr ? feed->title : feedId)));
      continue;
    }
    dirty_ = true;
    for (const Planned& p : planned) {
      SyncedArticle& synced = state_.articles[p.article];
      if (p.field == RemoteField::Unread) {
        synced.unread = p.value;
        ++(p.value ? report.receivedUnread : report.receivedRead);
      } else {
        synced.starred = p.value;
        ++(p.value ? report.receivedStarred : report.receivedUnstarred);
      }
    }
  }
  // Other feeds go on after a failure. outcome holds the last feed that failed.
  return outcome;
}

// The lambda returns true only when it changed the feed, and it refreshes account_ with the
// renumbered record.
Status AccountMirror::renumberFeed(const QString& localFeedId, const QString& remoteId, const QString& categoryId) {
  Status saved = AccountsFile(paths_).update([&](std::vector<Account>& accounts) {
    for (Account& account : accounts) {
      if (account.id != accountId_) continue;
      for (AccountFeed& feed : account.feeds) {
        if (feed.id != localFeedId) continue;
        feed.remoteId = remoteId;
        feed.categoryId = categoryId;
        account_ = account;
        return true;
      }
    }
    return false;
  });
  return saved ? saved : Status::failure(filesError(saved.error().description));
}

Status AccountMirror::removeFeed(const QString& localFeedId) {
  Status saved = AccountsFile(paths_).update([&](std::vector<Account>& accounts) {
    for (Account& account : accounts) {
      if (account.id != accountId_) continue;
      // Removes every entry with that local id. Returning false when there is none tells update
      // that nothing changed.
      const auto gone = std::remove_if(account.feeds.begin(), account.feeds.end(),
                                       [&](const AccountFeed& feed) { return feed.id == localFeedId; });
      if (gone == account.feeds.end()) return false;
      account.feeds.erase(gone, account.feeds.end());
      account_ = account;
      return true;
    }
    return false;
  });
  if (!saved) return Status::failure(filesError(saved.error().description));
  QFile::remove(paths_.itemStore(localFeedId));
  QFile::remove(paths_.feedIcon(localFeedId));
  dirty_ = true;
  for (auto it = state_.articles.begin(); it != state_.articles.end();) {
    it = it->feedId == localFeedId ? state_.articles.erase(it) : std::next(it);
  }
  // dirty_ is set, so the state file is always written here.
  return saveState();
}

// Each article of the feed is detached unless the server still lists it. Every listed article that
// is read locally gets a mark setting unread to false. For example, with A read, B unread and C
// local while the server keeps A and B, C is detached and the only mark is A unread = false.
std::vector<RemoteStateChange> AccountMirror::reattach(const QString& localFeedId,
                                                       const std::vector<RemoteArticle>& kept) {
  QSet<QString> ids;
  for (const RemoteArticle& article : kept) ids.insert(article.id);
  std::vector<RemoteStateChange> marks;
  dirty_ = true;
  for (auto it = state_.articles.begin(); it != state_.articles.end(); ++it) {
    if (it->feedId != localFeedId) continue;
    it->detached = !ids.contains(it.key());
    if (!it->detached && !it->unread) marks.push_back({it.key(), RemoteField::Unread, false});
  }
  return marks;
}

}  // namespace tidewell
