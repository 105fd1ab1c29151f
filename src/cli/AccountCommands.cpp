/*
 * Implements the account commands of tidewell-cli and the account side of add-feed, delete-feed,
 * move-feed and list. Each command parses its own arguments, reads the accounts file through
 * AccountsFile, and for work on a server runs an asynchronous object (AccountSync,
 * AccountFeedChange or AccountSetup) to its end inside a local QEventLoop that its finished signal
 * quits. Refusals the command itself can word are printed with failWith; faults from a sync or a
 * server go through failed to context.messages, and both give kExitFailed. Bad arguments give
 * usageError("account"), exit code kExitUsage. The calls share no state beyond the files under
 * context.paths, the keyring and context.itemIndex.
 */
#include "cli/AccountCommands.h"

#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "feeds/FeedIcons.h"
#include "sync/AccountActions.h"
#include "sync/AccountFailures.h"
#include "sync/AccountFeedChange.h"
#include "sync/AccountPasswords.h"
#include "sync/AccountSetup.h"
#include "sync/AccountSync.h"
#include "sync/AccountsFile.h"
#include "sync/ChangeJournal.h"
#include "sync/SyncBackends.h"
#include "sync/SyncError.h"
#include "sync/SyncFiles.h"
#include "sync/SyncState.h"
#include "sync/SyncTexts.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <cstdio>
#include <memory>

namespace tidewell::cli {

namespace {

// Prints "tidewell-cli: COMMAND: REASON" on stderr; the caller still returns the exit code itself.
void failWith(const QString& command, const QString& reason) {
  printErr(QStringLiteral("tidewell-cli: ") + command + QStringLiteral(": ") + reason);
}

// A sync's fault as the window shows it: the message, under its title.
int failed(AppContext& context, const ErrorInfo& error) {
  // Always gives kExitFailed, so callers can write "return failed(...)"; runSync instead stores it
  // and goes on with the next account.
  context.messages.showMessage(error.description, sync_text::syncFailedTitle(), MessageIcon::Exclamation);
  return kExitFailed;
}

// Compact form keeps one JSON object on one output line.
void printJson(const QJsonObject& object) {
  printOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// On a read error the file's own description is printed and nullopt returned, so callers only have
// to return kExitFailed.
std::optional<std::vector<Account>> loadAccounts(AppContext& context, const QString& command) {
  Result<std::vector<Account>> accounts = AccountsFile(context.paths).load();
  if (!accounts) {
    failWith(command, accounts.error().description);
    return std::nullopt;
  }
  return std::move(accounts).value();
}

// Reads the accounts file anew on each call, so a second call sees what a sync wrote in between
// (addAccountFeed relies on this); an unknown name is printed as the reason.
std::optional<Account> findAccount(AppContext& context, const QString& command, const QString& name) {
  const std::optional<std::vector<Account>> accounts = loadAccounts(context, command);
  if (!accounts) return std::nullopt;
  if (const Account* account = AccountsFile::byName(*accounts, name)) return *account;
  failWith(command, QStringLiteral("no account is named \"%1\"").arg(name));
  return std::nullopt;
}

// The server's side of one account, for one command.
struct Connection {
  // Declared before backend, so it is destroyed after it: members go in reverse order, and the
  // backend is handed this manager's address.
  QNetworkAccessManager manager;
  std::unique_ptr<SyncBackend> backend;
};

// The Connection is heap-held because the QObject manager cannot move, and the backend keeps a
// pointer to it. The backend is null when SyncBackends::create gives none for the account's kind;
// syncAccount checks this.
std::unique_ptr<Connection> openConnection(AppContext& context, const Account& account) {
  auto connection = std::make_unique<Connection>();
  const QString password = AccountPasswords(context.paths, &context.keyring).read(account);
  connection->backend = SyncBackends::create(account, password, &connection->manager);
  return connection;
}

// An ErrorInfo numbered SyncError::NoAccount, with the account's name as source, for a backend
// that could not be made.
ErrorInfo unknownKind(const Account& account) {
  return {static_cast<int>(SyncError::NoAccount), account.name, sync_text::noAccount(account.name)};
}

// Blocks until the sync ends. A fault is carried in the report (failed and error), never in a
// return code, so callers check report.ok().
SyncReport syncAccount(AppContext& context, const Account& account, bool full) {
  std::unique_ptr<Connection> connection = openConnection(context, account);
  SyncReport report;
  report.account = account.name;
  if (!connection->backend) {
    report.failed = true;
    report.error = unknownKind(account);
    return report;
  }
  // Reloaded on each call so the fields read on the next line hold the stored retention values.
  context.settings.LoadRetentionSettings();
  const RetentionPolicy retention{context.settings.retentionKeep, context.settings.retentionDays,
                                  context.settings.retentionIncludeUnread};
  AccountSync sync(context.paths, account.id, *connection->backend, {retention, full});
  QEventLoop loop;
  // The lambda copies the whole result over the report, including the account name set above.
  QObject::connect(&sync, &AccountSync::finished, &loop, [&](const SyncReport& result) {
    report = result;
    loop.quit();
  });
  sync.start();
  loop.exec();
  // The window's tree marks the account as this sync left it.
  (void)AccountFailures::record(context.paths, AccountFailures::of(account.id, report));
  return report;
}

// Runs one AccountActions operation to its end, as the window runs it.
ErrorInfo runAction(AppContext& context, const Account& account, const std::function<void(AccountActions&)>& start,
                    QString* remoteFeedId = nullptr) {
  // AccountFeedChange gets the account id and the caller's start function, which chooses the
  // operation; number 0 in the outcome means success, which every caller tests with error.number
  // != 0. remoteFeedId, when given, receives the feed id the finished signal carries.
  AccountFeedChange change(context.paths, &context.keyring);
  ErrorInfo outcome;
  QEventLoop loop;
  QObject::connect(&change, &AccountFeedChange::finished, &loop, [&](const ErrorInfo& error, const QString& feed) {
    outcome = error;
    if (remoteFeedId != nullptr) *remoteFeedId = feed;
    loop.quit();
  });
  change.run(account.id, start);
  loop.exec();
  return outcome;
}

// Runs one AccountSetup operation to its end; false (said) when the
// accounts file cannot be read.
bool runSetup(AppContext& context, const QString& command, const std::function<void(AccountSetup&)>& start,
              ErrorInfo* outcome, QString* accountId) {
  // The accounts are read only so an unreadable file is reported under this command's name before
  // anything else; the loaded list is discarded. outcome and accountId must not be null, since the
  // lambda writes through both.
  if (!loadAccounts(context, command)) return false;
  AccountSetup setup(context.paths, &context.keyring);
  bool done = false;
  QEventLoop loop;
  QObject::connect(&setup, &AccountSetup::finished, &loop, [&](const ErrorInfo& error, const QString& id) {
    *outcome = error;
    *accountId = id;
    // done is needed because quit() before exec() does not end a later exec(): a finished signal
    // sent inside start() would otherwise leave the loop waiting for nothing.
    done = true;
    loop.quit();
  });
  start(setup);
  // A refusal before the server is asked comes at once.
  if (!done) loop.exec();
  return true;
}

// The four counters share one shape under "sent" and under "received".
QJsonObject counts(int read, int unread, int starred, int unstarred) {
  return {{QStringLiteral("read"), read},
          {QStringLiteral("unread"), unread},
          {QStringLiteral("starred"), starred},
          {QStringLiteral("unstarred"), unstarred}};
}

// JSON output is one object per account per line; "dropped" appears only there, not in the text
// line.
void printReport(const SyncReport& r, bool json) {
  if (json) {
    printJson({{QStringLiteral("account"), r.account},
               {QStringLiteral("feeds"), QJsonObject{{QStringLiteral("added"), r.feedsAdded},
                                                     {QStringLiteral("removed"), r.feedsRemoved},
                                                     {QStringLiteral("changed"), r.feedsChanged}}},
               {QStringLiteral("new_items"), r.newItems},
               {QStringLiteral("sent"), counts(r.sentRead, r.sentUnread, r.sentStarred, r.sentUnstarred)},
               {QStringLiteral("dropped"), r.dropped},
               {QStringLiteral("received"),
                counts(r.receivedRead, r.receivedUnread, r.receivedStarred, r.receivedUnstarred)}});
    return;
  }
  printOut(QStringLiteral("%1: feeds %2 added, %3 removed, %4 changed; %5 new items; sent %6 read, %7 unread, %8 "
                          "starred, %9 unstarred; received %10 read, %11 unread, %12 starred, %13 unstarred")
               .arg(r.account)
               .arg(r.feedsAdded)
               .arg(r.feedsRemoved)
               .arg(r.feedsChanged)
               .arg(r.newItems)
               .arg(r.sentRead)
               .arg(r.sentUnread)
               .arg(r.sentStarred)
               .arg(r.sentUnstarred)
               .arg(r.receivedRead)
               .arg(r.receivedUnread)
               .arg(r.receivedStarred)
               .arg(r.receivedUnstarred));
}

// Reads stdin to its end, then strips one "\n" and then one "\r": "secret\r\n" becomes "secret",
// while "a\n\n" keeps one "\n". Stdin that cannot be opened gives an empty password.
QString readPasswordFromStdin() {
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) return {};
  QString password = QString::fromUtf8(in.readAll());
  if (password.endsWith(QLatin1Char('\n'))) password.chop(1);
  if (password.endsWith(QLatin1Char('\r'))) password.chop(1);
  return password;
}

int runAdd(AppContext& context, const QStringList& args) {
  QString kind;
  QString url;
  QString user;
  QString name;
  bool passwordStdin = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--user") && i + 1 < args.size()) {
      user = args[++i];
    } else if (args[i] == QLatin1String("--name") && i + 1 < args.size()) {
      name = args[++i];
    } else if (args[i] == QLatin1String("--password-stdin")) {
      passwordStdin = true;
    } else if (args[i].startsWith(QLatin1String("--")) || !url.isEmpty()) {
      return usageError(QStringLiteral("account"));
    } else if (kind.isEmpty()) {
      kind = args[i];
    } else {
      url = args[i];
    }
  }
  // --password-stdin is required here, and stdin is read only after the kind is accepted, so a
  // refused kind leaves stdin unread.
  if (kind.isEmpty() || url.isEmpty() || user.isEmpty() || !passwordStdin) return usageError(QStringLiteral("account"));
  if (!SyncBackends::supports(kind)) {
    failWith(QStringLiteral("account add"),
             QStringLiteral("this Tidewell syncs with \"ttrss\" servers, not \"%1\"").arg(kind));
    return kExitFailed;
  }
  const QString password = readPasswordFromStdin();
  // The window's way of adding: the server is asked first, and an account
  // that cannot sign in is not kept.
  ErrorInfo outcome;
  QString added;
  if (!runSetup(
          context, QStringLiteral("account add"),
          [&](AccountSetup& setup) { setup.add(kind, url, user, password, name); }, &outcome, &added)) {
    return kExitFailed;
  }
  // BadAddress and NameTaken are worded here for the command line, NameTaken naming the taken name
  // from outcome.source; any other nonzero number is a server or sync fault and goes to failed.
  switch (outcome.number) {
    case 0: break;
    case AccountSetup::BadAddress:
      failWith(QStringLiteral("account add"), QStringLiteral("\"%1\" is not an http or https address").arg(url));
      return kExitFailed;
    case AccountSetup::NameTaken:
      failWith(QStringLiteral("account add"),
               QStringLiteral("an account is named \"%1\" already; --name gives another name").arg(outcome.source));
      return kExitFailed;
    default: return failed(context, outcome);
  }
  // Reloaded to print the name the account was saved under; if the file cannot be read, the new
  // account's id is printed instead.
  const std::vector<Account> accounts = AccountsFile(context.paths).load().valueOr({});
  const Account* account = AccountsFile::byId(accounts, added);
  printOut(account != nullptr ? account->name : added);
  return kExitOk;
}

// Each option is optional: an absent one keeps the account's current value through value_or.
// Exactly one free word, the account's name, is allowed.
int runEdit(AppContext& context, const QStringList& args) {
  QString accountName;
  std::optional<QString> url;
  std::optional<QString> user;
  std::optional<QString> name;
  bool passwordStdin = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == QLatin1String("--url") && hasValue) {
      url = args[++i];
    } else if (args[i] == QLatin1String("--user") && hasValue) {
      user = args[++i];
    } else if (args[i] == QLatin1String("--name") && hasValue) {
      name = args[++i];
    } else if (args[i] == QLatin1String("--password-stdin")) {
      passwordStdin = true;
    } else if (args[i].startsWith(QLatin1String("--")) || !accountName.isEmpty()) {
      return usageError(QStringLiteral("account"));
    } else {
      accountName = args[i];
    }
  }
  if (accountName.isEmpty()) return usageError(QStringLiteral("account"));
  const std::optional<Account> account = findAccount(context, QStringLiteral("account edit"), accountName);
  if (!account) return kExitFailed;
  // Without --password-stdin the kept password signs in.
  const QString password = passwordStdin ? readPasswordFromStdin() : QString();
  // An empty string is what edit() gets when no password is given, so an empty read is refused
  // rather than passed on as that case.
  if (passwordStdin && password.isEmpty()) {
    failWith(QStringLiteral("account edit"), QStringLiteral("the password read from stdin is empty"));
    return kExitFailed;
  }
  ErrorInfo outcome;
  QString edited;
  if (!runSetup(
          context, QStringLiteral("account edit"),
          [&](AccountSetup& setup) {
            setup.edit(account->id, url.value_or(account->url), user.value_or(account->user), password,
                       name.value_or(account->name));
          },
          &outcome, &edited)) {
    return kExitFailed;
  }
  switch (outcome.number) {
    case 0: break;
    case AccountSetup::BadAddress:
      failWith(QStringLiteral("account edit"),
               QStringLiteral("\"%1\" is not an http or https address, or the user name is empty")
                   .arg(url.value_or(account->url)));
      return kExitFailed;
    case AccountSetup::NameTaken:
      failWith(QStringLiteral("account edit"),
               QStringLiteral("an account is named \"%1\" already").arg(outcome.source));
      return kExitFailed;
    // The server user cannot change on an existing account; outcome.source names the user the
    // account holds.
    case AccountSetup::UserChanged:
      failWith(QStringLiteral("account edit"),
               QStringLiteral("the account holds the feeds of \"%1\"; to read as another user, remove the account "
                              "and add it again")
                   .arg(outcome.source));
      return kExitFailed;
    default: return failed(context, outcome);
  }
  // As in runAdd, the saved name is printed, or the id when the file cannot be read.
  const std::vector<Account> accounts = AccountsFile(context.paths).load().valueOr({});
  const Account* saved = AccountsFile::byId(accounts, edited);
  printOut(saved != nullptr ? saved->name : edited);
  return kExitOk;
}

// Accepts no arguments or exactly "--json". Missing journal or state files count as zero queued
// changes and "never" synced through valueOr.
int runList(AppContext& context, const QStringList& args) {
  const bool json = args == QStringList{QStringLiteral("--json")};
  if (!json && !args.isEmpty()) return usageError(QStringLiteral("account"));
  const std::optional<std::vector<Account>> accounts = loadAccounts(context, QStringLiteral("account list"));
  if (!accounts) return kExitFailed;
  QJsonArray list;
  for (const Account& account : *accounts) {
    const int queued =
        static_cast<int>(ChangeJournal(SyncFiles::journalFile(context.paths, account.id)).read().valueOr({}).size());
    const QDateTime synced = SyncState::load(SyncFiles::stateFile(context.paths, account.id)).valueOr({}).lastSync;
    // ISO 8601 in UTC; empty when no valid last sync time is stored.
    const QString syncedText = synced.isValid() ? synced.toUTC().toString(Qt::ISODate) : QString();
    const std::optional<FeedError> lastError = AccountFailures::lastError(context.paths, account.id);
    if (!json) {
      QString line = QStringLiteral("%1  [%2]  %3  user %4  %5 feeds  %6 changes queued  last sync %7")
                         .arg(account.name, account.kind, account.url, account.user)
                         .arg(account.feeds.size())
                         .arg(queued)
                         .arg(syncedText.isEmpty() ? QStringLiteral("never") : syncedText);
      if (lastError) {
        line += QStringLiteral("  last sync failed %1: %2")
                    .arg(lastError->time.toUTC().toString(Qt::ISODate), lastError->message);
      }
      printOut(line);
      continue;
    }
    // In JSON mode nothing is printed per account; the whole array goes out once as {"accounts":
    // [...]}, with empty strings when there is no last error.
    list.append(QJsonObject{
        {QStringLiteral("name"), account.name},
        {QStringLiteral("kind"), account.kind},
        {QStringLiteral("url"), account.url},
        {QStringLiteral("user"), account.user},
        {QStringLiteral("feeds"), static_cast<int>(account.feeds.size())},
        {QStringLiteral("categories"), static_cast<int>(account.categories.size())},
        {QStringLiteral("queued"), queued},
        {QStringLiteral("synced"), syncedText},
        {QStringLiteral("lastError"), lastError ? lastError->message : QString()},
        {QStringLiteral("lastErrorTime"), lastError ? lastError->time.toUTC().toString(Qt::ISODate) : QString()}});
  }
  if (json) printJson({{QStringLiteral("accounts"), list}});
  return kExitOk;
}

// Exactly one argument, the account's name, which may not start with "--".
int runRemove(AppContext& context, const QStringList& args) {
  if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) return usageError(QStringLiteral("account"));
  const std::optional<Account> account = findAccount(context, QStringLiteral("account remove"), args[0]);
  if (!account) return kExitFailed;
  // Only the local copy goes: the server keeps the subscriptions and articles.
  const Status removed = AccountSetup::remove(context.paths, &context.keyring, account->id);
  if (!removed) {
    failWith(QStringLiteral("account remove"), removed.error().description);
    return kExitFailed;
  }
  // Uses the account loaded before removal, since the file no longer lists its feeds afterwards;
  // each feed's entries leave the item index.
  for (const AccountFeed& feed : account->feeds) context.itemIndex.forget(feed.id);
  return kExitOk;
}

// Without a name every account is synced. A failing account does not stop the others: with three
// accounts and the second failing, the first and third reports are printed and the exit code is
// kExitFailed.
int runSync(AppContext& context, const QStringList& args) {
  bool json = false;
  bool full = false;
  QString name;
  for (const QString& arg : args) {
    if (arg == QLatin1String("--json")) {
      json = true;
    } else if (arg == QLatin1String("--full")) {
      full = true;
    } else if (arg.startsWith(QLatin1String("--")) || !name.isEmpty()) {
      return usageError(QStringLiteral("account"));
    } else {
      name = arg;
    }
  }
  std::vector<Account> chosen;
  if (!name.isEmpty()) {
    const std::optional<Account> account = findAccount(context, QStringLiteral("account sync"), name);
    if (!account) return kExitFailed;
    chosen.push_back(*account);
  } else {
    const std::optional<std::vector<Account>> accounts = loadAccounts(context, QStringLiteral("account sync"));
    if (!accounts) return kExitFailed;
    chosen = *accounts;
  }
  int exit = kExitOk;
  for (const Account& account : chosen) {
    const SyncReport report = syncAccount(context, account, full);
    if (!report.ok()) {
      exit = failed(context, report.error);
      continue;
    }
    printReport(report, json);
  }
  return exit;
}

}  // namespace

// The first argument is the verb and the rest go to its handler; an empty list or an unknown verb
// is a usage error.
int runAccount(AppContext& context, const QStringList& args) {
  if (args.isEmpty()) return usageError(QStringLiteral("account"));
  const QString& verb = args.first();
  const QStringList rest = args.mid(1);
  if (verb == QLatin1String("add")) return runAdd(context, rest);
  if (verb == QLatin1String("edit")) return runEdit(context, rest);
  if (verb == QLatin1String("list")) return runList(context, rest);
  if (verb == QLatin1String("remove")) return runRemove(context, rest);
  if (verb == QLatin1String("sync")) return runSync(context, rest);
  return usageError(QStringLiteral("account"));
}

// Subscribes with the trimmed URL, keeping the server's feed id, then syncs, then reads the
// accounts again to map that remote id to the local feed id that is printed. If the sync fails,
// the subscription made on the server stays.
int addAccountFeed(AppContext& context, const QString& accountName, const QString& url, const QString& category) {
  const std::optional<Account> account = findAccount(context, QStringLiteral("add-feed"), accountName);
  if (!account) return kExitFailed;
  QString remoteId;
  const ErrorInfo error = runAction(
      context, *account, [&](AccountActions& actions) { actions.subscribe(url.trimmed(), category); }, &remoteId);
  if (error.number != 0) return failed(context, error);
  // The sync brings the new feed into the account with its articles.
  const SyncReport report = syncAccount(context, *account, false);
  if (!report.ok()) return failed(context, report.error);
  const std::optional<Account> synced = findAccount(context, QStringLiteral("add-feed"), accountName);
  const AccountFeed* feed = synced ? synced->feedByRemoteId(remoteId) : nullptr;
  if (feed == nullptr) {
    failWith(QStringLiteral("add-feed"), QStringLiteral("the server subscribed the feed, but did not list it"));
    return kExitFailed;
  }
  printOut(feed->id);
  return kExitOk;
}

// nullopt means no account owns the feed, so the caller goes on with its local deletion; otherwise
// the exit code of the unsubscribe is returned.
std::optional<int> deleteAccountFeed(AppContext& context, const QString& feedId) {
  // Without a readable accounts file no feed is an account's.
  const std::vector<Account> accounts = AccountsFile(context.paths).load().valueOr({});
  const Account* account = AccountsFile::ofFeed(accounts, feedId);
  if (account == nullptr) return std::nullopt;
  const ErrorInfo error = runAction(context, *account, [&](AccountActions& actions) { actions.unsubscribe(feedId); });
  if (error.number != 0) return failed(context, error);
  // Forgotten only after the server has unsubscribed; a failed unsubscribe leaves the index as it
  // was.
  context.itemIndex.forget(feedId);
  return kExitOk;
}

// Like deleteAccountFeed, nullopt for a feed no account owns; a move leaves the item index alone.
std::optional<int> moveAccountFeed(AppContext& context, const QString& feedId, const QString& category) {
  const std::vector<Account> accounts = AccountsFile(context.paths).load().valueOr({});
  const Account* account = AccountsFile::ofFeed(accounts, feedId);
  if (account == nullptr) return std::nullopt;
  const ErrorInfo error =
      runAction(context, *account, [&](AccountActions& actions) { actions.move(feedId, category); });
  return error.number != 0 ? failed(context, error) : kExitOk;
}

QJsonArray accountCategoriesJson(AppContext& context) {
  QJsonArray categories;
  const std::vector<Account> accounts = AccountsFile(context.paths).load().valueOr({});
  for (const Account& account : accounts) {
    // The server's categories in its order; feeds in none under "".
    QStringList ids;
    for (const AccountCategory& category : account.categories) ids << category.remoteId;
    for (const AccountFeed& feed : account.feeds) {
      if (!ids.contains(feed.categoryId)) ids << feed.categoryId;
    }
    for (const QString& id : ids) {
      QJsonArray feeds;
      for (const AccountFeed& feed : account.feeds) {
        if (feed.categoryId != id) continue;
        QJsonObject entry{{QStringLiteral("name"), feed.title},
                          {QStringLiteral("type"), 0},
                          {QStringLiteral("id"), feed.id},
                          {QStringLiteral("url"), feed.url},
                          {QStringLiteral("account"), account.name}};
        // "icon" is set only when a stored icon exists, so the key can be absent.
        const QString icon = FeedIcons::storedIcon(context.paths, feed.id);
        if (!icon.isEmpty()) entry.insert(QStringLiteral("icon"), icon);
        feeds.append(entry);
      }
      categories.append(QJsonObject{{QStringLiteral("name"), account.categoryTitle(id)},
                                    {QStringLiteral("account"), account.name},
                                    {QStringLiteral("feeds"), feeds}});
    }
  }
  return categories;
}

// Builds text from the same JSON: the account name on its own line, each category indented two
// spaces, each feed four spaces as "NAME  [RSS]  ID  URL". An account with neither categories nor
// feeds gives no line at all.
QStringList accountTreeLines(AppContext& context) {
  QStringList lines;
  QString shown;
  for (const QJsonValue category : accountCategoriesJson(context)) {
    // Each account is a top node of its own, as the tree shows it.
    const QString account = category[QLatin1String("account")].toString();
    // A header is written whenever the account differs from the last one shown; an account's
    // categories come in a row, so each account gets one header. The isEmpty test covers the first
    // category even if its account name is empty.
    if (lines.isEmpty() || account != shown) lines << account;
    shown = account;
    lines << QStringLiteral("  ") + category[QLatin1String("name")].toString();
    for (const QJsonValue feed : category[QLatin1String("feeds")].toArray()) {
      lines << QStringLiteral("    %1  [RSS]  %2  %3")
                   .arg(feed[QLatin1String("name")].toString(), feed[QLatin1String("id")].toString(),
                        feed[QLatin1String("url")].toString());
    }
  }
  return lines;
}

}  // namespace tidewell::cli
