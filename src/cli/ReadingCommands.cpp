#include "cli/ReadingCommands.h"

#include "cli/JsonLine.h"
#include "core/AppPaths.h"
#include "core/UserMessages.h"
#include "feeddb/CategoryTree.h"
#include "feeddb/mCategories.h"
#include "feeds/FeedErrors.h"
#include "feeds/FeedReading.h"
#include "feeds/ItemIndex.h"
#include "feeds/QueryItems.h"
#include "sync/AccountChanges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tidewell::cli {

namespace {

int usage(const char* name) {
  for (const CliCommand& command : readingCommands()) {
    if (command.name == QLatin1String(name)) return usageError(command);
  }
  return kExitUsage;
}

void failWith(const QString& command, const QString& reason) {
  printErr(QStringLiteral("tidewell-cli: ") + command + QStringLiteral(": ") + reason);
}

// An account's feeds as the reading commands see them: by the account's
// categories (the server's order; feeds in none under "").
struct AccountCategoryFeeds {
  QString account;
  QString category;
  std::vector<const AccountFeed*> feeds;
};

std::vector<AccountCategoryFeeds> accountCategories(AccountChanges& accounts) {
  std::vector<AccountCategoryFeeds> out;
  for (const Account& account : accounts.accounts()) {
    QStringList ids;
    for (const AccountCategory& category : account.categories) ids << category.remoteId;
    for (const AccountFeed& feed : account.feeds) {
      if (!ids.contains(feed.categoryId)) ids << feed.categoryId;
    }
    for (const QString& id : ids) {
      AccountCategoryFeeds entry{account.name, account.categoryTitle(id), {}};
      for (const AccountFeed& feed : account.feeds) {
        if (feed.categoryId == id) entry.feeds.push_back(&feed);
      }
      out.push_back(std::move(entry));
    }
  }
  return out;
}

QStringList accountFeedIds(AccountChanges& accounts) {
  QStringList ids;
  for (const Account& account : accounts.accounts()) {
    for (const AccountFeed& feed : account.feeds) ids << feed.id;
  }
  return ids;
}

// The tree of feeds.fdb with the index brought in line with its stores and
// with those of the accounts' feeds.
bool loadTree(ReadingData& data, CategoryTree& tree, AccountChanges& accounts) {
  if (!mCategories(data.paths, data.messages).LoadCategories(tree)) return false;
  if (data.itemIndex.open() == ItemIndex::OpenState::Replaced) {
    printErr(QStringLiteral("tidewell-cli: the item index was damaged and is built again from the item stores"));
  }
  data.itemIndex.sync(FeedReading::FeedIds(tree) + accountFeedIds(accounts));
  return true;
}

// The reading change goes to the account's queue first (see AccountChanges).
bool queueForServer(AccountChanges& accounts, const QString& command, const QString& feedId,
                    const std::vector<std::pair<ItemRef, LocalChangeKind>>& changes) {
  const Status queued = accounts.record(feedId, changes);
  if (!queued) failWith(command, queued.error().description);
  return queued.ok();
}

// The unread items of an account's feeds, queued as read before the feeds are
// marked; local feeds queue nothing.
bool queueMarkAllRead(ReadingData& data, AccountChanges& accounts, const QStringList& feedIds) {
  for (const QString& id : feedIds) {
    if (accounts.accountOf(id) == nullptr) continue;
    const std::optional<StoredItems> stored = ItemStore(data.paths.itemStore(id)).LoadStoredItems(data.messages);
    if (!stored) return false;
    std::vector<std::pair<ItemRef, LocalChangeKind>> changes;
    for (const StoredItem& item : stored->items) {
      if (item.status != QLatin1String("1")) changes.emplace_back(item.ref(), LocalChangeKind::Read);
    }
    if (!queueForServer(accounts, QStringLiteral("mark-read"), id, changes)) return false;
  }
  return true;
}

int markItems(ReadingData& data, const QString& command, const QString& feedId, const QStringList& itemIds, bool read) {
  AccountChanges accounts(data.paths);
  CategoryTree tree;
  if (!loadTree(data, tree, accounts)) return kExitFailed;
  if (!FeedReading::FeedIds(tree).contains(feedId) && accounts.accountOf(feedId) == nullptr) {
    failWith(command, QStringLiteral("no feed with id ") + feedId);
    return kExitFailed;
  }
  std::vector<std::pair<ItemRef, LocalChangeKind>> changes;
  for (const QString& itemId : itemIds) {
    changes.emplace_back(ItemRef{itemId, 0}, read ? LocalChangeKind::Read : LocalChangeKind::Unread);
  }
  if (!queueForServer(accounts, command, feedId, changes)) return kExitFailed;
  FeedReading reading(data.paths, data.itemIndex, data.messages);
  int exit = kExitOk;
  for (const QString& itemId : itemIds) {
    if (!reading.SetRead(feedId, {itemId, 0}, read)) {
      failWith(command, QStringLiteral("no item with id ") + itemId);
      exit = kExitFailed;
    }
  }
  return exit;
}

}  // namespace

int runUnread(ReadingData& data, const QStringList& args) {
  bool json = false;
  for (const QString& arg : args) {
    if (arg != QLatin1String("--json")) return usage("unread");
    json = true;
  }
  AccountChanges accounts(data.paths);
  CategoryTree tree;
  if (!loadTree(data, tree, accounts)) return kExitFailed;
  const QHash<QString, FeedCounts> counts = data.itemIndex.allCounts();
  // The feeds whose last check failed, and why.
  const QHash<QString, FeedError> errors = FeedErrors(data.paths.file(FeedErrors::kFileName)).load();
  const auto lastError = [&errors](const QString& feedId) {
    const auto it = errors.find(feedId);
    return FeedErrors::toJson(it == errors.end() ? std::nullopt : std::optional<FeedError>(*it));
  };
  const auto failedLine = [&errors](const QString& feedId) {
    return QStringLiteral("      failed: ") + errors.value(feedId).message;
  };

  FeedCounts all;
  QJsonArray feeds;
  QJsonArray categories;
  QStringList lines;
  for (const CategoryNode& category : tree.root().children) {
    FeedCounts sum;
    QStringList feedLines;
    for (const CategoryNode& feed : category.children) {
      const FeedCounts c = counts.value(feed.key);
      sum.unread += c.unread;
      sum.total += c.total;
      feeds.append(QJsonObject{{QStringLiteral("id"), feed.key},
                               {QStringLiteral("name"), feed.text},
                               {QStringLiteral("category"), category.text},
                               {QStringLiteral("unread"), c.unread},
                               {QStringLiteral("total"), c.total},
                               {QStringLiteral("lastError"), lastError(feed.key)}});
      feedLines << QStringLiteral("    %1  %2  %3 unread of %4").arg(feed.text, feed.key).arg(c.unread).arg(c.total);
      if (errors.contains(feed.key)) feedLines << failedLine(feed.key);
    }
    all.unread += sum.unread;
    all.total += sum.total;
    categories.append(QJsonObject{{QStringLiteral("name"), category.text},
                                  {QStringLiteral("unread"), sum.unread},
                                  {QStringLiteral("total"), sum.total}});
    lines << QStringLiteral("  %1  %2 unread of %3").arg(category.text).arg(sum.unread).arg(sum.total) << feedLines;
  }
  // Each account after the local feeds, as its own top node.
  QString shownAccount;
  for (const AccountCategoryFeeds& category : accountCategories(accounts)) {
    FeedCounts sum;
    QStringList feedLines;
    for (const AccountFeed* feed : category.feeds) {
      const FeedCounts c = counts.value(feed->id);
      sum.unread += c.unread;
      sum.total += c.total;
      feeds.append(QJsonObject{{QStringLiteral("id"), feed->id},
                               {QStringLiteral("name"), feed->title},
                               {QStringLiteral("category"), category.category},
                               {QStringLiteral("account"), category.account},
                               {QStringLiteral("unread"), c.unread},
                               {QStringLiteral("total"), c.total},
                               {QStringLiteral("lastError"), lastError(feed->id)}});
      feedLines << QStringLiteral("    %1  %2  %3 unread of %4").arg(feed->title, feed->id).arg(c.unread).arg(c.total);
      if (errors.contains(feed->id)) feedLines << failedLine(feed->id);
    }
    all.unread += sum.unread;
    all.total += sum.total;
    categories.append(QJsonObject{{QStringLiteral("name"), category.category},
                                  {QStringLiteral("account"), category.account},
                                  {QStringLiteral("unread"), sum.unread},
                                  {QStringLiteral("total"), sum.total}});
    if (category.account != shownAccount) lines << category.account;
    shownAccount = category.account;
    lines << QStringLiteral("  %1  %2 unread of %3").arg(category.category).arg(sum.unread).arg(sum.total) << feedLines;
  }
  if (json) {
    const QJsonObject root{{QStringLiteral("unread"), all.unread},
                           {QStringLiteral("total"), all.total},
                           {QStringLiteral("feeds"), feeds},
                           {QStringLiteral("categories"), categories}};
    printOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
    return kExitOk;
  }
  printOut(QStringLiteral("%1  %2 unread of %3").arg(tree.root().text).arg(all.unread).arg(all.total));
  for (const QString& line : lines) printOut(line);
  return kExitOk;
}

int runMarkRead(ReadingData& data, const QStringList& args) {
  QString feedId;
  QStringList itemIds;
  QString category;
  bool all = false;
  int given = 0;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--all")) {
      all = true;
    } else if (args[i] == QLatin1String("--category") && i + 1 < args.size()) {
      category = args[++i];
    } else if (!args[i].startsWith(QLatin1String("--")) && feedId.isEmpty()) {
      feedId = args[i];
    } else if (!args[i].startsWith(QLatin1String("--"))) {
      itemIds << args[i];
      continue;
    } else {
      return usage("mark-read");
    }
    ++given;
  }
  if (given != 1) return usage("mark-read");
  if (!itemIds.isEmpty()) return markItems(data, QStringLiteral("mark-read"), feedId, itemIds, true);
  AccountChanges accounts(data.paths);
  CategoryTree tree;
  if (!loadTree(data, tree, accounts)) return kExitFailed;
  QStringList ids;
  if (all) {
    ids = FeedReading::FeedIds(tree) + accountFeedIds(accounts);
  } else if (!category.isEmpty()) {
    bool found = false;
    for (const CategoryNode& node : tree.root().children)
      found = found || !node.text.compare(category, Qt::CaseInsensitive);
    ids = FeedReading::CategoryFeedIds(tree, category);
    // The accounts' categories of that name too.
    for (const AccountCategoryFeeds& entry : accountCategories(accounts)) {
      if (entry.category.compare(category, Qt::CaseInsensitive) != 0) continue;
      found = true;
      for (const AccountFeed* feed : entry.feeds) ids << feed->id;
    }
    if (!found) {
      failWith(QStringLiteral("mark-read"), QStringLiteral("no category named ") + category);
      return kExitFailed;
    }
  } else {
    if (!FeedReading::FeedIds(tree).contains(feedId) && accounts.accountOf(feedId) == nullptr) {
      failWith(QStringLiteral("mark-read"), QStringLiteral("no feed with id ") + feedId);
      return kExitFailed;
    }
    ids = {feedId};
  }
  if (!queueMarkAllRead(data, accounts, ids)) return kExitFailed;
  const int changed = FeedReading(data.paths, data.itemIndex, data.messages).MarkAllRead(ids);
  if (changed < 0) {
    failWith(QStringLiteral("mark-read"), QStringLiteral("an item store could not be written"));
    return kExitFailed;
  }
  printOut(QStringLiteral("%1 items marked as read").arg(changed));
  return kExitOk;
}

int runMarkUnread(ReadingData& data, const QStringList& args) {
  for (const QString& arg : args) {
    if (arg.startsWith(QLatin1String("--"))) return usage("mark-unread");
  }
  if (args.size() < 2) return usage("mark-unread");
  return markItems(data, QStringLiteral("mark-unread"), args.first(), args.mid(1), false);
}

int runStar(ReadingData& data, const QStringList& args) {
  bool off = false;
  QStringList rest;
  for (const QString& arg : args) {
    if (arg == QLatin1String("--off")) {
      off = true;
    } else if (arg.startsWith(QLatin1String("--"))) {
      return usage("star");
    } else {
      rest << arg;
    }
  }
  if (rest.size() != 2) return usage("star");
  AccountChanges accounts(data.paths);
  CategoryTree tree;
  if (!loadTree(data, tree, accounts)) return kExitFailed;
  if (!FeedReading::FeedIds(tree).contains(rest[0]) && accounts.accountOf(rest[0]) == nullptr) {
    failWith(QStringLiteral("star"), QStringLiteral("no feed with id ") + rest[0]);
    return kExitFailed;
  }
  if (!queueForServer(accounts, QStringLiteral("star"), rest[0],
                      {{ItemRef{rest[1], 0}, off ? LocalChangeKind::Unstar : LocalChangeKind::Star}})) {
    return kExitFailed;
  }
  if (!FeedReading(data.paths, data.itemIndex, data.messages).SetStarred(rest[0], {rest[1], 0}, !off)) {
    failWith(QStringLiteral("star"), QStringLiteral("no item with id ") + rest[1]);
    return kExitFailed;
  }
  return kExitOk;
}

int runSearch(ReadingData& data, const QStringList& args) {
  QStringList words;
  QueryScope scope;
  bool starredOnly = false;
  int limit = -1;
  bool options = true;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (!options || !args[i].startsWith(QLatin1String("--"))) {
      words << args[i];
    } else if (args[i] == QLatin1String("--")) {
      options = false;  // what follows is the query, whatever it looks like
    } else if (args[i] == QLatin1String("--feed") && i + 1 < args.size()) {
      scope.feedId = args[++i];
    } else if (args[i] == QLatin1String("--starred")) {
      starredOnly = true;
    } else if (args[i] == QLatin1String("--limit") && i + 1 < args.size()) {
      bool ok = false;
      limit = args[++i].toInt(&ok);
      if (!ok || limit < 0) return usage("search");
    } else if (args[i] != QLatin1String("--json")) {  // the lines are JSON already
      return usage("search");
    }
  }
  const QString text = words.join(QLatin1Char(' '));
  // Without a query only the starred list makes sense.
  if (text.trimmed().isEmpty() && !starredOnly) return usage("search");
  std::optional<Query> query = parseQuery(QStringLiteral("search"), text);
  if (!query) return kExitUsage;
  if (starredOnly) query = query->narrowedTo(QueryNode::Kind::Starred);
  AccountChanges accounts(data.paths);
  CategoryTree tree;
  if (!loadTree(data, tree, accounts)) return kExitFailed;
  scope.feeds = QueryItems::feedsOf(tree);
  QByteArray out;
  for (const ItemHit& hit : data.itemIndex.find(*query, scope, limit)) {
    appendJsonLine(out, {{"feed", hit.feedId}, {"id", hit.itemId}, {"title", hit.title}, {"datekey", hit.dateKey}});
  }
  writeOut(out);
  return kExitOk;
}

int runLabel(ReadingData& data, const QStringList& args) {
  bool json = false;
  QStringList rest;
  for (const QString& arg : args) {
    if (arg == QLatin1String("--json")) {
      json = true;
    } else if (arg.startsWith(QLatin1String("--"))) {
      return usage("label");
    } else {
      rest << arg;
    }
  }
  const QString action = rest.value(0);
  const bool change = action == QLatin1String("add") || action == QLatin1String("remove");
  if (!(change && rest.size() == 4) && !(action == QLatin1String("list") && rest.size() == 1)) return usage("label");
  CategoryTree tree;
  AccountChanges accounts(data.paths);
  if (!loadTree(data, tree, accounts)) return kExitFailed;
  QByteArray out;
  if (!change) {
    for (const LabelCount& label : data.itemIndex.labelCounts()) {
      if (json) {
        const QJsonObject line{{QStringLiteral("label"), label.name},
                               {QStringLiteral("unread"), label.unread},
                               {QStringLiteral("total"), label.total}};
        out += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
      } else {
        out += QStringLiteral("%1  %2 unread of %3\n").arg(label.name).arg(label.unread).arg(label.total).toUtf8();
      }
    }
    writeOut(out);
    return kExitOk;
  }
  const QString& feedId = rest[1];
  const ItemRef item{rest[2], 0};
  if (!FeedReading::FeedIds(tree).contains(feedId)) {
    failWith(QStringLiteral("label"), QStringLiteral("no feed with id ") + feedId);
    return kExitFailed;
  }
  if (rest[3].simplified().isEmpty()) return usage("label");
  if (!FeedReading(data.paths, data.itemIndex, data.messages)
           .SetLabel(feedId, item, rest[3], action == QLatin1String("add"))) {
    failWith(QStringLiteral("label"), QStringLiteral("no item with id ") + item.id);
    return kExitFailed;
  }
  if (!json) return kExitOk;
  // The item's labels as they are now.
  QJsonArray labels;
  if (const auto stored = ItemStore(data.paths.itemStore(feedId)).LoadStoredItems(data.messages)) {
    for (const StoredItem& it : stored->items) {
      if (it.id != item.id) continue;
      for (const QString& label : it.labels) labels.append(label);
      break;
    }
  }
  const QJsonObject line{
      {QStringLiteral("feed"), feedId}, {QStringLiteral("id"), item.id}, {QStringLiteral("labels"), labels}};
  printOut(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
  return kExitOk;
}

const std::vector<CliCommand>& readingCommands() {
  static const std::vector<CliCommand> table = {
      {QStringLiteral("unread"), QStringLiteral("unread [--json]"),
       QStringLiteral("Show the unread and total items per feed, per category and in all."), nullptr, runUnread},
      {QStringLiteral("mark-read"), QStringLiteral("mark-read (FEED_ID [ITEM_ID...] | --category NAME | --all)"),
       QStringLiteral("Mark items read: the given items of a feed, or every item of a feed, of a category's feeds or "
                      "of all feeds. On an account's feeds the change is queued for its server."),
       nullptr, runMarkRead},
      {QStringLiteral("mark-unread"), QStringLiteral("mark-unread FEED_ID ITEM_ID..."),
       QStringLiteral("Mark the given items of a feed unread (queued for the server on an account's feed)."), nullptr,
       runMarkUnread},
      {QStringLiteral("star"), QStringLiteral("star [--off] FEED_ID ITEM_ID"),
       QStringLiteral("Star an item (--off: unstar it); queued for the server on an account's feed."), nullptr,
       runStar},
      {QStringLiteral("search"), QStringLiteral("search [--feed FEED_ID] [--starred] [--limit N] [--] QUERY..."),
       QStringLiteral("Find the stored items a query of the search language means (words, \"phrases\", OR, -word, "
                      "( ), title: text: author: feed: category: is:unread|read|starred has:enclosure label: "
                      "after: before: age:; case and accents ignored); JSON lines, newest first. With --starred "
                      "alone, every starred item. A malformed query is refused with where it goes wrong."),
       nullptr, runSearch},
      {QStringLiteral("label"), QStringLiteral("label add|remove FEED_ID ITEM_ID NAME [--json] | label list [--json]"),
       QStringLiteral("Put a label on a stored item or take it off (case ignored; --json prints the item's labels), "
                      "or list every label with its unread and total items."),
       nullptr, runLabel},
  };
  return table;
}

}  // namespace tidewell::cli
