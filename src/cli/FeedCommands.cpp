/*
 * Command-line handlers for parsing a feed file, subscribing to a feed, listing a feed's stored
 * items and downloading an item's enclosure. add-feed either hands the work to an account, or
 * detects the feed itself, refuses an address that is already subscribed, creates the category
 * when needed, and keeps credentials under the new id before writing the record. items and
 * download-enclosure both read the item store named by a feed id. Results go to stdout, either as
 * the new feed id or as JSON lines.
 */
#include "cli/FeedCommands.h"

#include "app/AppContext.h"
#include "cli/AccountCommands.h"
#include "cli/CliCommand.h"
#include "cli/DiscoverCommands.h"
#include "cli/JsonLine.h"
#include "cli/ParseCommand.h"
#include "core/Utilities.h"
#include "feeddb/FeedRecord.h"
#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
#include "feeds/EnclosureDownload.h"
#include "feeds/FeedValidation.h"
#include "feeds/FeedValidator.h"
#include "feeds/ItemStore.h"
#include "feeds/ItemTitle.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <utility>
#include <vector>

namespace tidewell::cli {

int runParse(AppContext&, const QStringList& args) {
  // Parsing is kept apart from the work, so a bad request prints parse's usage text without
  // reading any input.
  const std::optional<ParseRequest> request = ParseRequest::of(args);
  return request ? runParseRequest(*request) : usageError(QStringLiteral("parse"));
}

int runAddFeed(AppContext& context, const QStringList& args) {
  QString url;
  QString category;
  QString name;
  QString account;
  bool haveName = false;
  // --category, --account and --name each take the next argument. One bare argument is the URL. A
  // second bare argument, any other option, or an option with no value after it is a usage error.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--category") && i + 1 < args.size()) {
      category = args[++i];
    } else if (args[i] == QLatin1String("--account") && i + 1 < args.size()) {
      account = args[++i];
    } else if (args[i] == QLatin1String("--name") && i + 1 < args.size()) {
      name = args[++i];
      // haveName records that --name was given, even with an empty value, so an empty name is
      // still told apart from no name.
      haveName = true;
    } else if (args[i].startsWith(QLatin1String("--")) || !url.isEmpty()) {
      return usageError(QStringLiteral("add-feed"));
    } else {
      url = args[i];
    }
  }
  // An account's server names the feed itself and files it in its own categories.
  if (!account.isEmpty()) {
    // With --account a URL is required and --name is refused. The category is passed on as given,
    // even when empty.
    if (url.isEmpty() || haveName) return usageError(QStringLiteral("add-feed"));
    return addAccountFeed(context, account, url, category);
  }
  if (url.isEmpty() || category.isEmpty()) return usageError(QStringLiteral("add-feed"));
  // A URL made only of blank characters gets past the emptiness test above. It is refused here
  // through context.messages instead of with the usage text.
  if (util::IsBlank(url)) {
    context.messages.showMessage(QStringLiteral("Please specify Feed URL."), QStringLiteral("Feed URL?"),
                                 MessageIcon::Exclamation);
    return kExitFailed;
  }

  CheckFeedRequest request;
  request.url = url;
  request.debugXmlPath = context.paths.debugXml();
  request.chooseFeed = listCandidates;
  const FeedDetection detection = CheckFeed(request, context.messages);
  // A negative detection type is taken as failure, and the command stops before anything is
  // written.
  if (detection.type < 0) return kExitFailed;
  // A page's address subscribes the feed it offers; once.
  const QString feedUrl = detection.feedUrl.isEmpty() ? url : detection.feedUrl;
  mFeeds feeds(context.paths, context.messages);
  // The duplicate test uses the detected feed address, not the typed one. A page and the feed it
  // offers therefore count as the same subscription.
  if (const std::optional<FeedRecord> known = feeds.FindFeedByUrl(feedUrl)) {
    context.messages.showMessage(
        context.languages.getMessages(QStringLiteral("MSG_FEED_DUPLICATE")).arg(known->name, known->category),
        context.languages.getMessages(QStringLiteral("MSG_FEED_DUPLICATETITLE")), MessageIcon::Exclamation);
    return kExitFailed;
  }

  mCategories categories(context.paths, context.messages);
  // An existing category is reused and only a missing one is created. If creation fails, the
  // command stops before the feed database is touched.
  if (!categories.CategoryExists(category) && !categories.AddCategory(category)) {
    context.messages.showMessage(
        QStringLiteral("Application failed to create specified Category. Please try some other Category name or "
                       "choose from existing ones."),
        QStringLiteral("Failed to Create Category!"), MessageIcon::Exclamation);
    return kExitFailed;
  }
  FeedRecord record;
  // A name with a control character in it is cleaned, not refused.
  record.name = ItemTitle::plain(haveName ? name : (detection.hasTitle ? detection.title : QString()));
  record.category = category;
  record.type = feedTypeFromCode(static_cast<qint16>(detection.type));
  record.url = feedUrl;
  // The id is made before the credentials are kept, because they are stored under this id.
  record.id = util::NewFeedID();
  // "user:password@" in the address goes to the keyring, not into feeds.fdb.
  const std::optional<QString> kept = context.feedCredentials.keep(record.id, record.url);
  if (!kept) {
    printErr(QStringLiteral("tidewell-cli: add-feed: the feed's user name and password could not be kept"));
    return kExitFailed;
  }
  // From here on the record holds the address that keep returned, in place of the typed one.
  record.url = *kept;
  if (!feeds.AddFeed(record)) {
    // If the record cannot be written, the credentials just kept under the new id are forgotten,
    // so they do not outlive the failed add.
    context.feedCredentials.forget(record.id);
    return kExitFailed;
  }
  // On success the only output is the new feed id.
  printOut(record.id);
  return kExitOk;
}

int runItems(AppContext& context, const QStringList& args) {
  // Exactly one argument, the feed id, is accepted. A leading "--" is refused, so a feed id cannot
  // start with it here.
  if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) return usageError(QStringLiteral("items"));
  const ItemStore store(context.paths.itemStore(args[0]));
  const std::optional<StoredItems> stored = store.LoadStoredItems(context.messages);
  if (!stored) return kExitFailed;
  QByteArray out;
  for (const StoredItem& item : stored->items) {
    // The title goes through ItemTitle::text, and every other field is written as a JSON string.
    appendJsonLine(out, {{"id", item.id},
                         {"status", item.status},
                         {"title", ItemTitle::text(item.title)},
                         {"link", item.link},
                         {"date", item.date},
                         {"media", item.media}});
    out.chop(2);  // "}\n": a JSON boolean follows the strings
    // This relies on appendJsonLine always ending with "}\n". After the chop, the boolean is added
    // and the object is closed again, for example {..."media":"x","starred":true}.
    out += item.starred ? ",\"starred\":true}\n" : ",\"starred\":false}\n";
  }
  writeOut(out);
  return kExitOk;
}

int runDownloadEnclosure(AppContext& context, const QStringList& args) {
  // The three arguments are the feed id, the item id and the path to save the enclosure to.
  if (args.size() != 3 || args[0].startsWith(QLatin1String("--"))) {
    return usageError(QStringLiteral("download-enclosure"));
  }
  const std::optional<StoredItems> stored =
      ItemStore(context.paths.itemStore(args[0])).LoadStoredItems(context.messages);
  if (!stored) return kExitFailed;
  QString media;
  // The first stored item with a matching id supplies the media address. Later duplicates are not
  // looked at.
  for (const StoredItem& item : stored->items) {
    if (item.id == args[1]) {
      media = item.media;
      break;
    }
  }
  // An item that is not found and an item with a blank media address give the same message.
  if (util::IsBlank(media)) {
    printErr(QStringLiteral("tidewell-cli: download-enclosure: no stored item ") + args[1] +
             QStringLiteral(" with an enclosure"));
    return kExitFailed;
  }
  EnclosureDownload download;
  QString error;
  // The download is asynchronous. The local loop blocks until finished is emitted, and an empty
  // reason means success.
  QEventLoop loop;
  QObject::connect(&download, &EnclosureDownload::finished, &loop, [&](const QString& reason) {
    error = reason;
    loop.quit();
  });
  // The media address is trimmed before it is turned into a URL.
  download.start(QUrl(media.trimmed()), args[2]);
  loop.exec();
  if (!error.isEmpty()) {
    printErr(QStringLiteral("tidewell-cli: download-enclosure: ") + error);
    return kExitFailed;
  }
  QByteArray out;
  appendJsonLine(
      out, {{"file", QFileInfo(args[2]).absoluteFilePath()}, {"bytes", QString::number(QFileInfo(args[2]).size())}});
  writeOut(out);
  return kExitOk;
}

}  // namespace tidewell::cli
