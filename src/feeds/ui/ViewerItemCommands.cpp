#include "feeds/ui/ViewerItemCommands.h"

#include "app/AppContext.h"
#include "core/RuntimeError.h"
#include "core/Utilities.h"
#include "core/ui/Platform.h"
#include "feeds/ExportFileName.h"
#include "feeds/ItemExport.h"
#include "feeds/ItemStore.h"
#include "feeds/ItemTitle.h"
#include "feeds/LinkPolicy.h"
#include "feeds/ui/EnclosureSaver.h"
#include "feeds/ui/LinkOpener.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/ViewerHost.h"
#include "feeds/ui/frmViewFeed.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

namespace tidewell {

namespace {

const QString kSettings = QStringLiteral("Settings");
// The folder the last export went to, where the next one starts.
const QString kExportFolderKey = QStringLiteral("ExportFolder");

}  // namespace

ViewerItemCommands::ViewerItemCommands(frmViewFeed& viewer, AppContext& context, Platform& platform, ViewerHost& host)
    : viewer_(viewer), context_(context), platform_(platform), host_(host) {}

void ViewerItemCommands::run(const QString& action) {
  if (action == QLatin1String("show")) {
    viewer_.ShowItemPreview();
  } else if (action == QLatin1String("del")) {
    deleteSelected();
  } else if (action == QLatin1String("txt") || action == QLatin1String("html")) {
    exportPreview(action == QLatin1String("html"));
  } else if (action == QLatin1String("email")) {
    sendSelectedByEmail();
  } else if (action == QLatin1String("play")) {
    // The system's player for the enclosure's type takes the address, when
    // it is one on the web: a feed never gets the desktop to open a local
    // file, a launcher or another program's scheme.
    const QString media = viewer_.selectedEnclosure();
    if (!util::IsBlank(media)) links().open(media, LinkPolicy::Use::Web);
  } else if (action == QLatin1String("download")) {
    const QString media = viewer_.selectedEnclosure();
    if (!util::IsBlank(media)) EnclosureSaver::save(context_, &viewer_, platform_.network(), media);
  } else if (action == QLatin1String("online")) {
    if (QTreeWidgetItem* row = viewer_.selectedRow()) {
      // The item's page is a web page: its link, else its enclosure.
      const QString link = row->data(frmViewFeed::ColTitle, frmViewFeed::TagRole).toString();
      const QString media = row->data(frmViewFeed::ColTitle, frmViewFeed::MediaRole).toString();
      links().open(LinkPolicy::forSystem(link, LinkPolicy::Use::Web) || util::IsBlank(media) ? link : media,
                   LinkPolicy::Use::Web);
    }
  }
}

LinkOpener ViewerItemCommands::links() const { return {platform_, context_.messages, context_.languages}; }

void ViewerItemCommands::deleteSelected() {
  QTreeWidgetItem* row = viewer_.selectedRow();
  if (!row) return;
  const ItemRef ref{row->data(frmViewFeed::ColTitle, frmViewFeed::IdRole).toString(),
                    row->data(frmViewFeed::ColTitle, frmViewFeed::OccurrenceRole).toInt()};
  const QString feed = viewer_.feedOf(row);
  const QString ownFeed = frmViewFeed::rowFeed(row);
  if (!ItemStore(viewer_.storePathOf(row)).ItemOperation(ref, QStringLiteral("del"), true, context_.messages)) return;
  {
    // The row that takes the deleted one's place becomes current but is not
    // shown: the preview goes blank, so no row stands selected as if it were
    // the one on show. Space or a click shows it.
    const QSignalBlocker quiet(viewer_.list_);
    delete row;
    viewer_.list_->clearSelection();
  }
  // The items after it with the same id moved up one place in the store.
  for (int i = 0; i < viewer_.list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* other = viewer_.list_->topLevelItem(i);
    if (other->data(frmViewFeed::ColTitle, frmViewFeed::IdRole).toString() != ref.id ||
        frmViewFeed::rowFeed(other) != ownFeed) {
      continue;
    }
    const int occurrence = other->data(frmViewFeed::ColTitle, frmViewFeed::OccurrenceRole).toInt();
    if (occurrence > ref.occurrence) other->setData(frmViewFeed::ColTitle, frmViewFeed::OccurrenceRole, occurrence - 1);
  }
  viewer_.idCounts_[ref.id] = qMax(0, viewer_.idCounts_.value(ref.id) - 1);
  viewer_.preview_->Navigate(QStringLiteral("about:blank"));
  // The keyboard stays on the list, at the row that took the deleted one's place.
  if (viewer_.isVisible()) viewer_.list_->setFocus();
  emit viewer_.itemsChanged(feed);
}

void ViewerItemCommands::exportPreview(bool html) {
  // The item the menu was opened on, which need not be the one previewed;
  // without a row, what the preview shows.
  FeedItem shown = viewer_.preview_->isBlank() ? FeedItem() : viewer_.currentItem_;
  if (QTreeWidgetItem* row = viewer_.selectedRow()) {
    FeedItem info;
    if (!viewer_.pageOfRow(row, info)) return;
    shown = info;
  }
  const QString extension = html ? QStringLiteral("html") : QStringLiteral("txt");
  QString folder = context_.userStore.userValue(kSettings, kExportFolderKey, QString());
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  const QString path = context_.messages.saveFileName(
      QStringLiteral("Save As ..."),
      QDir(folder).filePath(SuggestExportFileName(ItemTitle::text(shown.title), extension)),
      html ? QStringLiteral("HTML Files (*.htm *.html)") : QStringLiteral("Text Files (*.txt)"));
  if (util::IsBlank(path)) return;
  QString target = path;
  if (QFileInfo(target).suffix().isEmpty()) target += QLatin1Char('.') + extension;
  // Built again from the item as the command line builds it: a document of
  // its own, sanitised and escaped; the text has no placeholder for pictures.
  const QString note = context_.languages.getMessages(QStringLiteral("MSG_SEC_CUT"));
  QString text =
      html ? ItemExport::Html(shown, context_.identity.programName, note, viewer_.remotePictures(viewer_.selectedRow()))
           : ItemExport::Text(shown, note);
  if (!html) text.remove(QChar(0xFFFC));
  if (!util::WriteTextFile(target, text)) {
    reportRuntimeError(context_.messages, QStringLiteral("HandlePopupMenu"), 3,
                       QStringLiteral("Cannot write the file ") + target);
    return;
  }
  context_.userStore.setUserValue(kSettings, kExportFolderKey, QFileInfo(target).absolutePath());
}

void ViewerItemCommands::sendSelectedByEmail() {
  if (viewer_.list_->topLevelItemCount() == 0 || !viewer_.selectedRow()) return;
  context_.settings.LoadEmailSettings();
  if (util::IsBlank(context_.settings.smtpServer)) {
    if (context_.messages.askYesNo(QStringLiteral("Email Server Settings are not properly configured. Would you like "
                                                  "to set Email Server Settings now?"),
                                   QStringLiteral("Email Server Settings not configured!"))) {
      host_.showEmailSettings();
    } else {
      context_.messages.showMessage(QStringLiteral("Application cannot send Email. Please configure Email Server from "
                                                   "\"Email Settings\" panel and try again."),
                                    QStringLiteral("Cannot Send Email!"), MessageIcon::Exclamation);
    }
    return;
  }
  if (!util::FileExists(context_.paths.emailTpl())) {
    context_.messages.showMessage(QStringLiteral("Required Email Message object file is missing or hidden. Please "
                                                 "reinstall application to resolve this issue."),
                                  QStringLiteral("Error!"), MessageIcon::Exclamation);
    return;
  }
  // Where the rows come from many feeds, the mail names the item's own.
  const QTreeWidgetItem* row = viewer_.selectedRow();
  const QString channel = viewer_.showsQuery() && row ? row->text(frmViewFeed::ColFeed) : viewer_.feedCaption_;
  host_.sendItemByEmail(channel, ItemTitle::text(viewer_.currentItem_.title),
                        viewer_.currentItem_.media.isEmpty() ? viewer_.currentItem_.link : viewer_.currentItem_.media,
                        viewer_.currentItem_.body());
}

}  // namespace tidewell
