/*
 * Runs the export command. It takes a feed id, an item id and exactly one of --html or --text with
 * an output file. It loads that item's info from the feed's item store, renders it as HTML or as
 * plain text, writes the file, and prints a compact JSON line describing what was written. The
 * language, the app settings and the feed's picture option are read only after the item has been
 * found.
 */
#include "cli/ExportCommands.h"

#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "core/Utilities.h"
#include "feeds/FeedOptions.h"
#include "feeds/ItemExport.h"
#include "feeds/ItemStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tidewell::cli {

int runExport(AppContext& context, const QStringList& args) {
  QString feedId;
  QString itemId;
  QString file;
  bool html = false;
  int formats = 0;
  for (qsizetype i = 0; i < args.size(); ++i) {
    // Each --html or --text takes the next argument as the file. A later one overwrites both html
    // and file, and formats counts them all so that giving more than one can be refused below.
    if ((args[i] == QLatin1String("--html") || args[i] == QLatin1String("--text")) && i + 1 < args.size()) {
      html = args[i] == QLatin1String("--html");
      file = args[++i];
      ++formats;
    } else if (!args[i].startsWith(QLatin1String("--")) && feedId.isEmpty()) {
      feedId = args[i];
    } else if (!args[i].startsWith(QLatin1String("--")) && itemId.isEmpty()) {
      itemId = args[i];
    } else {
      return usageError(QStringLiteral("export"));
    }
  }
  // formats != 1 refuses both a missing format and a repeated one. For example, "--html a.html
  // --text b.txt" counts 2.
  if (feedId.isEmpty() || itemId.isEmpty() || formats != 1 || util::IsBlank(file)) {
    return usageError(QStringLiteral("export"));
  }

  FeedItem item;
  // A false return from the getinfo operation is reported as the item missing from the feed,
  // whatever the store's own reason was.
  if (!ItemStore(context.paths.itemStore(feedId))
           .ItemOperation(ItemRef{itemId, 0}, QStringLiteral("getinfo"), false, context.messages, &item)) {
    printErr(QStringLiteral("tidewell-cli: no item ") + itemId + QStringLiteral(" in feed ") + feedId);
    return kExitFailed;
  }
  // The current language is loaded first so that the MSG_SEC_CUT note is read in that language.
  context.languages.loadLanguage(context.currentLanguage);
  const QString note = context.languages.getMessages(QStringLiteral("MSG_SEC_CUT"));
  context.settings.LoadAppSettings();
  // The feed's options are asked with the app-wide remotePictures setting as a bool (non-zero is
  // true). Only the HTML rendering uses the answer.
  const bool remotePictures =
      FeedOptions(context.paths.itemStore(feedId)).loadsRemotePictures(context.settings.remotePictures != 0);
  const QString text =
      html ? ItemExport::Html(item, context.identity.programName, note, remotePictures) : ItemExport::Text(item, note);
  // WriteTextFile is given the messages so it can say why a write failed, so nothing more is
  // printed here.
  if (!util::WriteTextFile(file, text, &context.messages)) return kExitFailed;
  QJsonObject result{{QStringLiteral("feed"), feedId},
                     {QStringLiteral("item"), itemId},
                     {QStringLiteral("format"), html ? QStringLiteral("html") : QStringLiteral("text")},
                     {QStringLiteral("file"), file}};
  printOut(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
  return kExitOk;
}

}  // namespace tidewell::cli
