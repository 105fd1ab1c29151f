/*
 * Builds the one list of command-line commands and routes a chosen command to its handler. Each
 * entry pairs a command name with a usage line, a help text and a handler taking the whole
 * AppContext. The reading commands come from readingCommands() and are appended after these
 * entries. runCommand picks the handler an entry carries, and usageError(QString) finds an entry
 * by name so a handler can report misuse with only its command's name.
 */
#include "app/AppContext.h"
#include "cli/AccountCommands.h"
#include "cli/CliCommand.h"
#include "cli/ConfigCommands.h"
#include "cli/DiscoverCommands.h"
#include "cli/EmailCommands.h"
#include "cli/ExportCommands.h"
#include "cli/FeedCommands.h"
#include "cli/FeedDbCommands.h"
#include "cli/IconCommands.h"
#include "cli/OpmlCommands.h"
#include "cli/PicturesCommands.h"
#include "cli/ReadingCommands.h"
#include "cli/RetentionCommands.h"
#include "cli/SchedulerCommands.h"
#include "cli/ShortcutCommands.h"
#include "cli/SmartCommands.h"

// Each group of commands lives in its own file; this table only lists them.
namespace tidewell::cli {

// Returns a reference to a function-local static, so the list is built once, on the first call,
// and stays valid for the rest of the run; callers must not expect changes between calls.
const std::vector<CliCommand>& commandTable() {
  // Each aggregate entry gives, in order, the name typed on the command line, the usage synopsis,
  // the help text and a handler with the (AppContext&, const QStringList&) signature. The
  // arguments a handler receives are those after the command name, so runConfig sees "get app
  // theme" for "config get app theme". Names must stay unique, since usageError stops at the first
  // match.
  static const std::vector<CliCommand> table = {
      {QStringLiteral("config"), QStringLiteral("config get SECTION KEY | config set SECTION KEY VALUE"),
       QStringLiteral("Read or write one value of AppCfg.cfg."), runConfig},
      {QStringLiteral("email"),
       QStringLiteral(
           "email show | email set [--server HOST] [--port N] [--security tls|starttls|none] [--auth on|off] "
           "[--user NAME] [--password-stdin] [--from-name NAME] [--from-email ADDRESS] [--allow-plain-auth] "
           "| email send FEED_ID ITEM_ID --to ADDRESSES [--subject TEXT] [--message TEXT] [--link-only] "
           "[--security tls|starttls|none] [--allow-plain-auth]"),
       QStringLiteral("Show or change the e-mail settings (as JSON; never the password, which set reads from "
                      "standard input), or send a stored item as the send window does. --security: tls = TLS from "
                      "the first byte (port 465), starttls = the session must be upgraded before the login, none = "
                      "unencrypted. A login over none is refused unless allowed once in the window or by "
                      "--allow-plain-auth."),
       runEmail},
      {QStringLiteral("schedule"),
       QStringLiteral("schedule list | add FEED_ID | remove FEED_ID | enable [--interval 0-6] | disable"),
       QStringLiteral("Show or change the feeds the scheduler checks, switch it on (interval index 0 = every 5 min "
                      "... 6 = every 3 hours) or off."),
       runSchedule},
      {QStringLiteral("shortcuts"),
       QStringLiteral("shortcuts list [--json] | set COMMAND KEY [--json] | reset [COMMAND]"),
       QStringLiteral("Show or change the keys of the window's commands (Tools -> Keyboard Shortcuts): one "
                      "\"command<TAB>key<TAB>caption\" line each, or JSON lines; a key another command has is refused; "
                      "reset gives one command, or all, its shipped key."),
       runShortcuts},
      {QStringLiteral("list"), QStringLiteral("list [--json]"),
       QStringLiteral("Show the categories and their feeds as the tree does, then each account's; --json prints one "
                      "JSON object (with each feed's stored icon file, when it has one, and its account, \"\" for "
                      "a local feed)."),
       runList},
      {QStringLiteral("account"),
       QStringLiteral("account add ttrss URL --user NAME --password-stdin [--name LABEL] | account edit NAME [--url "
                      "URL] [--user NAME] [--password-stdin] [--name LABEL] | account list [--json] | account remove "
                      "NAME | account sync [NAME] [--full] [--json]"),
       QStringLiteral(
           "Accounts on Tiny Tiny RSS servers: add one (the password is read from standard input and kept "
           "in the keyring when one runs), edit one (signed in again before it is saved; without --password-stdin "
           "the kept password is used), list them (--json with each one's last sync error), remove one (only its local "
           "copy: the server keeps "
           "everything), or sync one or all: the server's feeds and new articles come in, read and star "
           "changes go both ways (--full compares every article's state); prints what came in and went "
           "out."),
       runAccount},
      {QStringLiteral("add-category"), QStringLiteral("add-category NAME"), QStringLiteral("Add a category."),
       runAddCategory},
      {QStringLiteral("rename-category"), QStringLiteral("rename-category OLD NEW"),
       QStringLiteral("Rename a category; a name another category has is refused."), runRenameCategory},
      {QStringLiteral("delete-category"), QStringLiteral("delete-category NAME"),
       QStringLiteral("Delete a category with its feeds (their stored items stay on disk)."), runDeleteCategory},
      {QStringLiteral("move-feed"), QStringLiteral("move-feed [--yes] ID CATEGORY"),
       QStringLiteral("Move a feed to the end of another category; --yes answers the confirmation. An account's feed "
                      "moves on its server, to one of the server's categories."),
       runMoveFeed},
      {QStringLiteral("delete-feed"), QStringLiteral("delete-feed ID"),
       QStringLiteral("Delete a feed and its stored items (an account's feed is unsubscribed on its server)."),
       runDeleteFeed},
      {QStringLiteral("parse"), QStringLiteral("parse [--type rss|atom|auto] [--base URL] FILE"),
       QStringLiteral("Parse a feed document (FILE, or - for standard input) and print its items as JSON lines; "
                      "relative links resolve against URL (the address it came from), else the feed's own link."),
       runParse},
      {QStringLiteral("add-feed"),
       QStringLiteral("add-feed URL --category NAME [--name TITLE] | add-feed URL --account NAME [--category NAME]"),
       QStringLiteral("Validate a feed URL as the feed dialog does, add it (creating the category) and print its id. "
                      "With --account the account's server subscribes it (in one of its categories), a sync brings "
                      "it in, and its local id is printed."),
       runAddFeed},
      {QStringLiteral("discover"), QStringLiteral("discover URL"),
       QStringLiteral("Print the feeds an address gives (itself, or those its web page offers), one \"address<TAB>"
                      "title<TAB>type\" line each."),
       runDiscover},
      {QStringLiteral("items"), QStringLiteral("items ID"),
       QStringLiteral("Print the stored items of a feed as JSON lines, in store order."), runItems},
      {QStringLiteral("export"), QStringLiteral("export FEED_ID ITEM_ID (--html FILE | --text FILE)"),
       QStringLiteral("Export a stored item as the item menu does: a self-contained HTML document (sanitised, no "
                      "scripts) or plain text; prints a JSON object naming the file."),
       runExport},
      {QStringLiteral("download-enclosure"), QStringLiteral("download-enclosure FEED_ID ITEM_ID FILE"),
       QStringLiteral("Save a stored item's enclosure (a podcast episode) to FILE, whole or not at all, within the "
                      "free disk space; prints the file and its size as JSON."),
       runDownloadEnclosure},
      {QStringLiteral("check"), QStringLiteral("check [FEED_ID ...]"),
       QStringLiteral("Run the scheduled check over the schedule list (or the given feeds of feeds.fdb), logging to "
                      "schedule.log; prints a line per feed with new items."),
       runCheck},
      {QStringLiteral("import-opml"), QStringLiteral("import-opml FILE"),
       QStringLiteral("Subscribe the feeds of an OPML list, each validated as the feed dialog does; prints what was "
                      "added, skipped as a duplicate or refused (with the reason)."),
       runImportOpml},
      {QStringLiteral("export-opml"), QStringLiteral("export-opml FILE"),
       QStringLiteral("Write the categories and feeds as an OPML 2.0 list, one outline per category."), runExportOpml},
      {QStringLiteral("retention"),
       QStringLiteral("retention set (FEED_ID | --all) [--keep N] [--days D] [--include-unread] [--default] | "
                      "retention show"),
       QStringLiteral("Choose how much of a feed's stored items is kept (--all: the default for every feed without "
                      "its own choice; --default: the feed follows it again): the newest N and/or those younger "
                      "than D days; starred items are always kept, unread ones only with --include-unread. "
                      "show prints the default and each feed's limits as JSON lines."),
       runRetention},
      {QStringLiteral("pictures"), QStringLiteral("pictures set FEED_ID (on | off | default) | pictures show"),
       QStringLiteral("Choose whether a feed's items load remote pictures (default: as the application setting "
                      "\"Load remote pictures\" says); show prints the setting and each feed's choice as JSON "
                      "lines."),
       runPictures},
      {QStringLiteral("prune"), QStringLiteral("prune [FEED_ID ...]"),
       QStringLiteral("Apply the retention limits now to every feed (or the given ones); prints how many items each "
                      "lost as JSON lines."),
       runPrune},
      {QStringLiteral("icons"), QStringLiteral("icons fetch [FEED_ID ...]"),
       QStringLiteral("Fetch the site icon of every feed (or the given ones) as the tree does: the feed's own "
                      "picture, else an icon its home page names, else /favicon.ico; prints a JSON line per feed "
                      "with the picture's address and the stored file, or the reason there is none."),
       runIcons},
      {QStringLiteral("smart"),
       QStringLiteral("smart add NAME QUERY... | rename NAME NEW_NAME | edit NAME QUERY... | remove NAME | list | "
                      "items NAME [--limit N]  [--json]"),
       QStringLiteral("Keep a search as a smart feed (SmartFeeds.xml, names unique, case ignored), change or remove "
                      "it, list the smart feeds with their unread and total items, or print a smart feed's items as "
                      "JSON lines, newest first."),
       runSmart},
      {QStringLiteral("rule"),
       QStringLiteral("rule add --when QUERY [--feed FEED_ID...] --then ACTION... | list | remove N | apply N  "
                      "[--json]"),
       QStringLiteral("Rules for new items (Rules.xml, applied in list order as each item is stored): when an item "
                      "matches QUERY (in those feeds) then read, star, label:NAME, hide (never a starred item), "
                      "notify (also when its feed is not announced) or no-notify. apply N applies rule N to the items "
                      "already stored now."),
       runRule},
  };
  // A second static, filled once by an immediately invoked lambda, holds this table followed by
  // the reading commands. Because this table comes first, a name present in both lists resolves to
  // this table's entry in usageError and in any other first-match search.
  static const std::vector<CliCommand> all = [] {
    // The table is copied, so the vector returned below holds every entry, not just the reading
    // ones; table itself is not used again after this.
    std::vector<CliCommand> commands = table;
    const std::vector<CliCommand>& reading = readingCommands();
    commands.insert(commands.end(), reading.begin(), reading.end());
    return commands;
  }();
  // Every caller, including usageError, gets the combined list, so a reading command can be looked
  // up by name like any other.
  return all;
}

// Dispatches one command with its arguments (the command name already removed) and returns the
// handler's exit code.
int runCommand(const CliCommand& command, AppContext& context, const QStringList& args) {
  // Entries of the table above carry run and get the full context.
  if (command.run) return command.run(context, args);
  // An entry without run goes to runReading, which receives only the paths, the message sink and
  // the item index taken from the context rather than the whole AppContext.
  ReadingData data{context.paths, context.messages, context.itemIndex};
  return command.runReading(data, args);
}

// Kept beside the table: the quick reading program links the output helpers
// without it.
int usageError(const QString& commandName) {
  // Linear search over the combined list; on a match the work goes to the usageError overload that
  // takes the command entry itself.
  for (const auto& command : commandTable()) {
    if (command.name == commandName) return usageError(command);
  }
  // An unknown name still yields the usage exit code, so callers can return this value unchanged.
  return kExitUsage;
}

}  // namespace tidewell::cli
