#include "cli/SmartCommands.h"

#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "cli/JsonLine.h"
#include "feeddb/CategoryTree.h"
#include "feeddb/mCategories.h"
#include "feeds/FeedReading.h"
#include "feeds/QueryItems.h"
#include "query/QueryParser.h"
#include "smart/ExistingItems.h"
#include "smart/RuleList.h"
#include "smart/SmartFeedList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tidewell::cli {

namespace {

void failWith(const char* command, const QString& reason) {
  printErr(QStringLiteral("tidewell-cli: ") + QLatin1String(command) + QStringLiteral(": ") + reason);
}

void printJson(const QJsonObject& object) {
  printOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// The subscribed feeds with the index brought in line with their stores.
std::optional<std::vector<QueryFeed>> openFeeds(AppContext& context) {
  CategoryTree tree;
  if (!mCategories(context.paths, context.messages).LoadCategories(tree)) return std::nullopt;
  if (context.itemIndex.open() == ItemIndex::OpenState::Replaced) {
    printErr(QStringLiteral("tidewell-cli: the item index was damaged and is built again from the item stores"));
  }
  context.itemIndex.sync(FeedReading::FeedIds(tree));
  return QueryItems::feedsOf(tree);
}

// Splits --json (and, for commands that take one, --limit N) off the arguments.
struct Options {
  bool json = false;
  int limit = -1;
  QStringList rest;
};

bool readOptions(const QStringList& args, Options& options) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--json")) {
      options.json = true;
    } else if (args[i] == QLatin1String("--limit") && i + 1 < args.size()) {
      bool ok = false;
      options.limit = args[++i].toInt(&ok);
      if (!ok || options.limit < 0) return false;
    } else if (args[i] == QLatin1String("--")) {
      options.rest << args.mid(i + 1);
      break;
    } else if (args[i].startsWith(QLatin1String("--"))) {
      return false;
    } else {
      options.rest << args[i];
    }
  }
  return true;
}

int smartList(AppContext& context, const SmartFeedList& list, bool json) {
  const auto feeds = openFeeds(context);
  const auto smart = list.load();
  if (!feeds || !smart) {
    if (!smart) failWith("smart", smart.error().description);
    return kExitFailed;
  }
  QueryScope scope;
  scope.feeds = *feeds;
  for (const SmartFeed& feed : smart.value()) {
    const QueryParse parsed = QueryParser::parse(feed.query);
    const FeedCounts counts = parsed.ok() ? context.itemIndex.count(parsed.query, scope) : FeedCounts();
    if (json) {
      QJsonObject line{{QStringLiteral("name"), feed.name},
                       {QStringLiteral("query"), feed.query},
                       {QStringLiteral("unread"), counts.unread},
                       {QStringLiteral("total"), counts.total}};
      if (!parsed.ok()) line.insert(QStringLiteral("error"), parsed.error->messageKey());
      printJson(line);
    } else {
      printOut(QStringLiteral("%1  %2 unread of %3  %4")
                   .arg(feed.name)
                   .arg(counts.unread)
                   .arg(counts.total)
                   .arg(feed.query));
    }
  }
  return kExitOk;
}

int smartItems(AppContext& context, const SmartFeedList& list, const QString& name, int limit) {
  const auto feeds = openFeeds(context);
  const auto smart = list.load();
  if (!feeds || !smart) {
    if (!smart) failWith("smart", smart.error().description);
    return kExitFailed;
  }
  const SmartFeed* feed = SmartFeedList::find(smart.value(), name);
  if (!feed) {
    failWith("smart", QStringLiteral("no smart feed named \"%1\"").arg(name));
    return kExitFailed;
  }
  const std::optional<Query> query = parseQuery(QStringLiteral("smart"), feed->query);
  if (!query) return kExitFailed;
  QueryScope scope;
  scope.feeds = *feeds;
  QByteArray out;
  for (const ItemHit& hit : context.itemIndex.find(*query, scope, limit)) {
    appendJsonLine(out, {{"feed", hit.feedId},
                         {"id", hit.itemId},
                         {"title", hit.title},
                         {"datekey", hit.dateKey},
                         {"unread", hit.unread ? QStringLiteral("1") : QStringLiteral("0")},
                         {"starred", hit.starred ? QStringLiteral("1") : QStringLiteral("0")}});
  }
  writeOut(out);
  return kExitOk;
}

QJsonObject ruleJson(int number, const Rule& rule) {
  QJsonArray feeds;
  for (const QString& feed : rule.feeds) feeds.append(feed);
  QJsonArray actions;
  for (const RuleAction& action : rule.actions) actions.append(action.text());
  return {{QStringLiteral("number"), number},
          {QStringLiteral("when"), rule.when},
          {QStringLiteral("feeds"), feeds},
          {QStringLiteral("then"), actions}};
}

int ruleAdd(AppContext& context, const RuleList& list, const QStringList& args, bool json) {
  Rule rule;
  bool haveWhen = false;
  enum { None, Feeds, Actions } taking = None;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--when") && i + 1 < args.size() && !haveWhen) {
      rule.when = args[++i];
      haveWhen = true;
      taking = None;
    } else if (args[i] == QLatin1String("--feed")) {
      taking = Feeds;
    } else if (args[i] == QLatin1String("--then")) {
      taking = Actions;
    } else if (taking == Feeds) {
      rule.feeds << args[i];
    } else if (taking == Actions) {
      const std::optional<RuleAction> action = RuleAction::parse(args[i]);
      if (!action) {
        failWith(
            "rule",
            QStringLiteral("\"%1\" is not an action (read, star, label:NAME, hide, notify, no-notify)").arg(args[i]));
        return kExitUsage;
      }
      rule.actions.push_back(*action);
    } else {
      return usageError(QStringLiteral("rule"));
    }
  }
  if (!haveWhen || rule.actions.empty()) return usageError(QStringLiteral("rule"));
  if (!parseQuery(QStringLiteral("rule"), rule.when)) return kExitUsage;
  const auto feeds = openFeeds(context);
  if (!feeds) return kExitFailed;
  for (const QString& id : rule.feeds) {
    bool known = false;
    for (const QueryFeed& feed : *feeds) known = known || feed.id == id;
    if (!known) {
      failWith("rule", QStringLiteral("no feed with id ") + id);
      return kExitFailed;
    }
  }
  if (const Status added = list.add(rule); !added) {
    failWith("rule", added.error().description);
    return kExitFailed;
  }
  const int number = static_cast<int>(list.load().valueOr({}).size());
  if (json) {
    printJson(ruleJson(number, rule));
  } else {
    printOut(QStringLiteral("rule %1 added").arg(number));
  }
  return kExitOk;
}

}  // namespace

int runSmart(AppContext& context, const QStringList& args) {
  Options options;
  if (!readOptions(args, options) || options.rest.isEmpty()) return usageError(QStringLiteral("smart"));
  const QString action = options.rest.takeFirst();
  const QStringList& rest = options.rest;
  const SmartFeedList list(context.paths.file(SmartFeedList::fileName()));
  if (action == QLatin1String("list") && rest.isEmpty()) return smartList(context, list, options.json);
  if (action == QLatin1String("items") && rest.size() == 1) return smartItems(context, list, rest[0], options.limit);

  Status done = Status::success();
  if (action == QLatin1String("add") && rest.size() >= 2) {
    const QString query = rest.mid(1).join(QLatin1Char(' '));
    if (!parseQuery(QStringLiteral("smart"), query)) return kExitUsage;
    done = list.add({rest[0], query});
  } else if (action == QLatin1String("edit") && rest.size() >= 2) {
    const QString query = rest.mid(1).join(QLatin1Char(' '));
    if (!parseQuery(QStringLiteral("smart"), query)) return kExitUsage;
    done = list.change(rest[0], {}, query);
  } else if (action == QLatin1String("rename") && rest.size() == 2) {
    done = list.change(rest[0], rest[1], {});
  } else if (action == QLatin1String("remove") && rest.size() == 1) {
    done = list.remove(rest[0]);
  } else {
    return usageError(QStringLiteral("smart"));
  }
  if (!done) {
    failWith("smart", done.error().description);
    return kExitFailed;
  }
  if (options.json) printJson({{QStringLiteral("done"), action}});
  return kExitOk;
}

int runRule(AppContext& context, const QStringList& args) {
  bool json = false;
  QStringList rest;
  for (const QString& arg : args) {
    if (arg == QLatin1String("--json")) {
      json = true;
    } else {
      rest << arg;
    }
  }
  if (rest.isEmpty()) return usageError(QStringLiteral("rule"));
  const QString action = rest.takeFirst();
  const RuleList list(context.paths.file(RuleList::fileName()));
  if (action == QLatin1String("add")) return ruleAdd(context, list, rest, json);

  const auto rules = list.load();
  if (!rules) {
    failWith("rule", rules.error().description);
    return kExitFailed;
  }
  if (action == QLatin1String("list") && rest.isEmpty()) {
    int number = 0;
    for (const Rule& rule : rules.value()) {
      ++number;
      if (json) {
        printJson(ruleJson(number, rule));
        continue;
      }
      QStringList actions;
      for (const RuleAction& then : rule.actions) actions << then.text();
      QString line = QStringLiteral("%1  when %2").arg(number).arg(rule.when);
      if (!rule.feeds.isEmpty()) line += QStringLiteral("  in ") + rule.feeds.join(QLatin1Char(' '));
      printOut(line + QStringLiteral("  then ") + actions.join(QStringLiteral(", ")));
    }
    return kExitOk;
  }
  bool ok = false;
  const int number = rest.size() == 1 ? rest[0].toInt(&ok) : 0;
  if (!ok || (action != QLatin1String("remove") && action != QLatin1String("apply"))) {
    return usageError(QStringLiteral("rule"));
  }
  if (number < 1 || number > static_cast<int>(rules.value().size())) {
    failWith("rule", QStringLiteral("there is no rule %1").arg(rest[0]));
    return kExitFailed;
  }
  if (action == QLatin1String("remove")) {
    if (const Status removed = list.remove(number); !removed) {
      failWith("rule", removed.error().description);
      return kExitFailed;
    }
    if (json) printJson({{QStringLiteral("removed"), number}});
    return kExitOk;
  }
  const auto feeds = openFeeds(context);
  if (!feeds) return kExitFailed;
  const Rule& rule = rules.value()[static_cast<size_t>(number - 1)];
  if (!parseQuery(QStringLiteral("rule"), rule.when)) return kExitFailed;
  const ExistingItems::Outcome outcome = ExistingItems(context.paths, context.itemIndex, *feeds).apply(rule);
  if (json) {
    printJson({{QStringLiteral("rule"), number},
               {QStringLiteral("matched"), outcome.matched},
               {QStringLiteral("changed"), outcome.changed},
               {QStringLiteral("failed"), QJsonArray::fromStringList(outcome.failedFeeds)}});
  } else {
    printOut(QStringLiteral("%1 items matched, %2 changed").arg(outcome.matched).arg(outcome.changed));
  }
  for (const QString& feed : outcome.failedFeeds)
    failWith("rule", QStringLiteral("the item store of %1 could not be changed").arg(feed));
  return outcome.failedFeeds.isEmpty() ? kExitOk : kExitFailed;
}

}  // namespace tidewell::cli
