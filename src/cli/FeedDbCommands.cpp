/*
 * Command-line handlers for the feed database: listing categories and feeds as text or JSON,
 * adding, renaming and deleting categories, and moving or deleting feeds. Arguments go through
 * positional(), which checks the options against a list given by each command. The work is done by
 * mCategories, mFeeds and CategoryTreeEditor, which report through a UserMessages object.
 * CountingMessages wraps that object so a failure that produced no message can still get its own
 * line. move-feed and delete-feed first offer the id to the account handlers before looking in the
 * local database.
 */
#include "cli/FeedDbCommands.h"

#include "app/AppContext.h"
#include "cli/AccountCommands.h"
#include "cli/CliCommand.h"
#include "core/StderrMessages.h"
#include "core/Utilities.h"
#include "feeddb/CategoryTree.h"
#include "feeddb/CategoryTreeEditor.h"
#include "feeddb/FeedDbTexts.h"
#include "feeddb/FeedType.h"
#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
#include "feeds/FeedCredentials.h"
#include "feeds/FeedErrors.h"
#include "feeds/FeedIcons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace tidewell::cli {

namespace {

// Passes messages on and counts them, so a command can tell an operation that
// failed silently (nothing found) from one that has already said why.
class CountingMessages : public UserMessages {
 public:
  // Only the reference is stored, so the wrapped messages must outlive this object.
  explicit CountingMessages(UserMessages& inner) : inner_(inner) {}
  void showMessage(const QString& text, const QString& title, MessageIcon icon) override {
    // Every message and question is counted, whether or not it signals a failure.
    ++count_;
    inner_.showMessage(text, title, icon);
  }
  bool askYesNo(const QString& text, const QString& title) override {
    ++count_;
    return inner_.askYesNo(text, title);
  }
  bool askRetryCancel(const QString& text, const QString& title, MessageIcon icon) override {
    ++count_;
    return inner_.askRetryCancel(text, title, icon);
  }
  QString saveFileName(const QString& title, const QString& suggestedName, const QString& filter) override {
    // Asking for a file name is passed on but not counted.
    return inner_.saveFileName(title, suggestedName, filter);
  }
  int count() const { return count_; }

 private:
  UserMessages& inner_;
  int count_ = 0;
};

// Positional arguments after the options; nullopt on an unknown option.
// "--" ends the options, so names that start with "--" can still be given.
std::optional<QStringList> positional(const QStringList& args, const QStringList& options, QStringList* given) {
  QStringList out;
  bool optionsDone = false;
  for (const QString& arg : args) {
    // Only the first "--" ends the options. After it, even another "--" is kept as a positional
    // value.
    if (!optionsDone && arg == QLatin1String("--")) {
      optionsDone = true;
    } else if (!optionsDone && arg.startsWith(QLatin1String("--"))) {
      // One option missing from the list fails the whole parse. For example, --json given to
      // add-category returns nullopt and so prints the usage text.
      if (!options.contains(arg)) return std::nullopt;
      // given collects the options in the order they were met, repeats included. A nullptr caller
      // does not collect them.
      if (given) *given << arg;
    } else {
      out << arg;
    }
  }
  return out;
}

void failWith(const QString& command, const QString& reason) {
  // Prints a line such as "tidewell-cli: move-feed: <reason>".
  printErr(QStringLiteral("tidewell-cli: ") + command + QStringLiteral(": ") + reason);
}

int finish(bool ok) { return ok ? kExitOk : kExitFailed; }

// The stored spelling of a category name, matched as the database matches it.
// nullopt when there is none (said through messages) or the file is unusable.
std::optional<QString> resolveCategory(AppContext& context, UserMessages& messages, const QString& name) {
  QStringList names;
  // If the load fails, nullopt is returned without the missing-category message.
  if (!mCategories(context.paths, messages).LoadCategories(names)) return std::nullopt;
  // Both sides are lowercased. For example, "news" finds a stored "News" and returns "News". When
  // several names match, the first in load order wins.
  const QString wanted = name.toLower();
  for (const QString& stored : names) {
    if (stored.toLower() == wanted) return stored;
  }
  messages.showMessage(feeddb_text::moveTargetMissingText(name), feeddb_text::moveTargetMissingTitle(),
                       MessageIcon::Exclamation);
  return std::nullopt;
}

// The feed with this id, or a line saying there is none.
std::optional<FeedRecord> findFeed(AppContext& context, const QString& command, const QString& id) {
  CountingMessages messages(context.messages);
  // Counting tells a plain "not found" (no message) apart from a problem that mFeeds has already
  // reported. Only the first case gets the "no feed" line.
  std::optional<FeedRecord> feed = mFeeds(context.paths, messages).FindFeed(id);
  if (!feed && messages.count() == 0) failWith(command, QStringLiteral("no feed has the id \"%1\"").arg(id));
  return feed;
}

std::optional<FeedError> lastError(const QHash<QString, FeedError>& errors, const QString& feedId) {
  const auto it = errors.find(feedId);
  return it == errors.end() ? std::nullopt : std::optional<FeedError>(*it);
}

QString typeLabel(int image) {
  // The node's image is mapped to a feed type code. Codes 0 to 2 get names, and any other code
  // shows its number, for example "type 5".
  switch (feedTypeCode(feedTypeOfImage(image))) {
    case 0: return QStringLiteral("RSS");
    case 1: return QStringLiteral("ATOM");
    case 2: return QStringLiteral("podcast");
    default: return QStringLiteral("type %1").arg(feedTypeCode(feedTypeOfImage(image)));
  }
}

}  // namespace

int runList(AppContext& context, const QStringList& args) {
  QStringList options;
  // Only --json is allowed, and no positional arguments.
  const auto rest = positional(args, {QStringLiteral("--json")}, &options);
  if (!rest || !rest->isEmpty()) return usageError(QStringLiteral("list"));
  CategoryTree tree;
  if (!mCategories(context.paths, context.messages).LoadCategories(tree)) return kExitFailed;

  // The feeds whose last check failed, and why.
  const QHash<QString, FeedError> errors = FeedErrors(context.paths.file(FeedErrors::kFileName)).load();
  if (options.contains(QLatin1String("--json"))) {
    QJsonArray categories;
    // The tree has two levels under the root: categories, then their feeds. A feed node's key is
    // the feed id and its tag is the address, which is shown without credentials.
    for (const CategoryNode& category : tree.root().children) {
      QJsonArray feeds;
      for (const CategoryNode& feed : category.children) {
        // Local feeds always carry an empty account, so every entry has that key.
        QJsonObject entry{{QStringLiteral("name"), feed.text},
                          {QStringLiteral("type"), feedTypeCode(feedTypeOfImage(feed.image))},
                          {QStringLiteral("id"), feed.key},
                          {QStringLiteral("url"), FeedCredentials::withoutCredentials(feed.tag)},
                          {QStringLiteral("account"), QString()}};
        const QString icon = FeedIcons::storedIcon(context.paths, feed.key);
        // The icon key is present only when a stored icon exists. lastError is always present, and
        // it comes from a nullopt when the feed has no error.
        if (!icon.isEmpty()) entry.insert(QStringLiteral("icon"), icon);
        entry.insert(QStringLiteral("lastError"), FeedErrors::toJson(lastError(errors, feed.key)));
        feeds.append(entry);
      }
      categories.append(QJsonObject{{QStringLiteral("name"), category.text}, {QStringLiteral("feeds"), feeds}});
    }
    // Categories that come from accounts are appended after the local ones, in the same JSON
    // shape.
    for (const QJsonValue category : accountCategoriesJson(context)) categories.append(category);
    const QJsonObject root{{QStringLiteral("categories"), categories}};
    printOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
    return kExitOk;
  }

  // Text form: the root's text, then categories indented two spaces, then feeds indented four
  // spaces with name, type label, id and address.
  printOut(tree.root().text);
  for (const CategoryNode& category : tree.root().children) {
    printOut(QStringLiteral("  ") + category.text);
    for (const CategoryNode& feed : category.children) {
      printOut(QStringLiteral("    %1  [%2]  %3  %4")
                   .arg(feed.text, typeLabel(feed.image), feed.key, FeedCredentials::withoutCredentials(feed.tag)));
      if (errors.contains(feed.key)) printOut(QStringLiteral("      failed: ") + errors.value(feed.key).message);
    }
  }
  // Account categories and feeds follow the local tree as lines that are already formatted.
  for (const QString& line : accountTreeLines(context)) printOut(line);
  return kExitOk;
}

int runAddCategory(AppContext& context, const QStringList& args) {
  // No options are allowed, so a category name starting with "--" can only be given after "--".
  const auto rest = positional(args, {}, nullptr);
  if (!rest || rest->size() != 1) return usageError(QStringLiteral("add-category"));
  const QString& name = rest->at(0);
  // The category dialog's rule: a blank name is refused, a repeated one is not.
  if (util::IsBlank(name)) {
    context.messages.showMessage(feeddb_text::categoryNameMissingText(), feeddb_text::categoryNameMissingTitle(),
                                 MessageIcon::Exclamation);
    return kExitFailed;
  }
  return finish(mCategories(context.paths, context.messages).AddCategory(name));
}

int runRenameCategory(AppContext& context, const QStringList& args) {
  const auto rest = positional(args, {}, nullptr);
  if (!rest || rest->size() != 2) return usageError(QStringLiteral("rename-category"));
  const QString& oldName = rest->at(0);
  const QString& newName = rest->at(1);
  // Refused is taken as already reported. Cancelled falls through, so the command can give its own
  // reason.
  switch (CategoryTreeEditor(context.paths, context.messages).RenameCategory(oldName, newName)) {
    case CategoryTreeEditor::Outcome::Done: return kExitOk;
    case CategoryTreeEditor::Outcome::Refused: return kExitFailed;
    case CategoryTreeEditor::Outcome::Cancelled: break;
  }
  // The reason is chosen only by whether the new name is blank. Any other Cancelled is described
  // as the new name being the old one.
  failWith(QStringLiteral("rename-category"), util::IsBlank(newName)
                                                  ? QStringLiteral("the new name is blank; nothing changed")
                                                  : QStringLiteral("the new name is the old one; nothing changed"));
  return kExitFailed;
}

int runDeleteCategory(AppContext& context, const QStringList& args) {
  const auto rest = positional(args, {}, nullptr);
  if (!rest || rest->size() != 1) return usageError(QStringLiteral("delete-category"));
  // If the delete fails with no message, the category is taken as not found and said so below.
  CountingMessages messages(context.messages);
  if (mCategories(context.paths, messages).DeleteCategory(rest->at(0))) return kExitOk;
  if (messages.count() == 0) {
    failWith(QStringLiteral("delete-category"), QStringLiteral("no category is named \"%1\"").arg(rest->at(0)));
  }
  return kExitFailed;
}

int runMoveFeed(AppContext& context, const QStringList& args) {
  QStringList options;
  // --yes is the only option. It is collected so the confirmation can be answered.
  const auto rest = positional(args, {QStringLiteral("--yes")}, &options);
  if (!rest || rest->size() != 2) return usageError(QStringLiteral("move-feed"));
  // An account handler sees the id first. A value means the handler dealt with it and gives the
  // exit code. nullopt moves on to the local database.
  if (const std::optional<int> moved = moveAccountFeed(context, rest->at(0), rest->at(1))) return *moved;
  const std::optional<FeedRecord> feed = findFeed(context, QStringLiteral("move-feed"), rest->at(0));
  if (!feed) return kExitFailed;
  // The tree only lets a feed be dropped on a category it shows, under the
  // name it shows; a typed name is first matched the way the database does.
  const std::optional<QString> target = resolveCategory(context, context.messages, rest->at(1));
  // The target is the stored spelling of the category, so the comparison below matches the way the
  // database matches names.
  if (!target) return kExitFailed;
  // For example, moving a feed filed in "News" to "news" is caught here. This case exits with
  // success, even though a line is printed to stderr.
  if (*target == feed->category) {
    failWith(QStringLiteral("move-feed"),
             QStringLiteral("the feed is already in \"%1\"; nothing changed").arg(*target));
    return kExitOk;
  }
  StderrMessages answerYes(true);
  // With --yes, the editor's questions go to a StderrMessages built with true, which gives Yes.
  // Otherwise the user is asked through context.messages.
  UserMessages& messages = options.contains(QLatin1String("--yes")) ? answerYes : context.messages;
  switch (CategoryTreeEditor(context.paths, messages).MoveFeed(*feed, *target)) {
    case CategoryTreeEditor::Outcome::Done: return kExitOk;
    case CategoryTreeEditor::Outcome::Refused: return kExitFailed;
    case CategoryTreeEditor::Outcome::Cancelled: break;
  }
  // Cancelled here comes from a No answer to the editor's question.
  failWith(QStringLiteral("move-feed"), QStringLiteral("answered No; nothing changed (--yes answers Yes)"));
  return kExitFailed;
}

int runDeleteFeed(AppContext& context, const QStringList& args) {
  const auto rest = positional(args, {}, nullptr);
  if (!rest || rest->size() != 1) return usageError(QStringLiteral("delete-feed"));
  // As with move-feed, account feeds are tried first, and a local delete happens only when no
  // account handler claims the id.
  if (const std::optional<int> deleted = deleteAccountFeed(context, rest->at(0))) return *deleted;
  const std::optional<FeedRecord> feed = findFeed(context, QStringLiteral("delete-feed"), rest->at(0));
  if (!feed) return kExitFailed;
  return finish(mFeeds(context.paths, context.messages).DeleteFeed(*feed));
}

}  // namespace tidewell::cli
