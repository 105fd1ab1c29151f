/*
 * Puts OpmlImporter and OpmlDocument behind the window's commands. Import picks and parses a file
 * at once, then hands the outline to the importer with a progress dialog wired both ways: importer
 * progress sets the bar, and Cancel calls the importer's cancel. importOpml() then returns. The
 * importer's finished signal later lands in onImported, which closes the dialog, shows the summary
 * and emits importFinished, then feedsAdded. Export is one synchronous call that reports either
 * what was written or a write failure.
 */
#include "app/ui/OpmlTransfer.h"

#include "app/AppContext.h"
#include "core/ui/Platform.h"
#include "feeddb/FeedsDocument.h"
#include "feeddb/OpmlDocument.h"
#include "feeds/OpmlImporter.h"

#include <QFile>
#include <QProgressDialog>
#include <QWidget>

namespace tidewell {

namespace {

// A summary names at most this many refused feeds; the rest are counted.
constexpr int kRefusedListed = 10;

}  // namespace

OpmlTransfer::OpmlTransfer(AppContext& context, QWidget& window, Platform& platform)
    : QObject(&window),
      context_(context),
      window_(window),
      platform_(platform),
      importer_(new OpmlImporter(context.paths, context.messages, this)) {
  importer_->setCredentials(&context.feedCredentials);
  connect(importer_, &OpmlImporter::finished, this, &OpmlTransfer::onImported);
  // The importer reports checked of total; e.g. 3 of 12 draws the bar a quarter full.
  connect(importer_, &OpmlImporter::progress, this, [this](int checked, int total) {
    // progress_ is a QPointer and reads null once the dialog is deleted, so late progress is
    // ignored.
    if (!progress_) return;
    progress_->setMaximum(total);
    progress_->setValue(checked);
  });
}

QString OpmlTransfer::text(const char* key) const { return context_.languages.getMessages(QLatin1String(key)); }

bool OpmlTransfer::importOpml() {
  // Only one import runs at a time.
  if (importer_->isRunning()) return false;
  const QString title = text("MSG_DSK_OPML_IMPORT");
  const QString path = platform_.chooseOpenFile(&window_, title, QStringLiteral("OPML (*.opml *.xml);;All Files (*)"));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    context_.messages.showMessage(text("MSG_DSK_OPML_UNREADABLE").arg(path), title, MessageIcon::Exclamation);
    return false;
  }
  const Result<OpmlOutline> outline = OpmlDocument::Parse(file.readAll());
  // A parse failure shows the parser's description followed by the nothing-imported text, and no
  // progress dialog is opened.
  if (!outline) {
    context_.messages.showMessage(outline.error().description + QLatin1Char(' ') + text("MSG_DSK_OPML_NOTHING"), title,
                                  MessageIcon::Exclamation);
    return false;
  }

  importer_->setCheckQueue(&context_.checks);
  // Connectivity is asked of the platform each time the importer calls the test, not once here.
  importer_->setConnectivityTest([this] { return platform_.isConnected(); });
  // A range of 0 to 0 shows a busy bar until the first progress signal sets a maximum.
  auto* progress = new QProgressDialog(text("MSG_DSK_OPML_CHECKING"), text("MSG_DSK_CANCEL"), 0, 0, &window_);
  progress_ = progress;
  progress->setWindowTitle(title);
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(0);
  // With auto close and reset off, the dialog stays up at its maximum until onImported closes it.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  connect(progress, &QProgressDialog::canceled, importer_, &OpmlImporter::cancel);
  importer_->start(outline.value());
  progress->show();
  emit progressShown(progress);
  return true;
}

void OpmlTransfer::onImported(const Result<OpmlImportReport>& report) {
  const QString title = text("MSG_DSK_OPML_IMPORT");
  if (progress_) {
    progress_->close();
    progress_->deleteLater();
  }
  if (!report) {
    // After Cancel, the failure is shown as information rather than as a warning.
    context_.messages.showMessage(report.error().description, title,
                                  importer_->cancelled() ? MessageIcon::Information : MessageIcon::Exclamation);
    emit importFinished(false);
    return;
  }

  const OpmlImportReport& result = report.value();
  // MSG_DSK_OPML_SUMMARY takes the added, duplicate and refused counts, in that order.
  QString summary = text("MSG_DSK_OPML_SUMMARY")
                        .arg(result.count(OpmlImportEntry::Outcome::Added))
                        .arg(result.count(OpmlImportEntry::Outcome::Duplicate))
                        .arg(result.count(OpmlImportEntry::Outcome::Refused));
  // A full category is said once, however many of the list's feeds it could not take.
  for (const OpmlFullCategory& full : result.full) {
    summary += QStringLiteral("\n") +
               text("MSG_DSK_OPML_FULL").arg(full.refused).arg(full.category).arg(FeedsDocument::kMaxChildren);
  }
  int listed = 0;
  for (const OpmlImportEntry& entry : result.entries) {
    if (entry.outcome != OpmlImportEntry::Outcome::Refused) continue;
    // At most ten refused feeds are named: the eleventh adds a line of dots and ends the list, and
    // the refused count above already includes the rest.
    if (listed++ == kRefusedListed) {
      summary += QStringLiteral("\n...");
      break;
    }
    summary += QStringLiteral("\n") + entry.name + QStringLiteral(": ") + entry.reason;
  }
  context_.messages.showMessage(summary, title, MessageIcon::Information);
  // True only if at least one feed was added; feedsAdded follows with their ids, and is not
  // emitted when none was.
  emit importFinished(result.count(OpmlImportEntry::Outcome::Added) > 0);
  QStringList added;
  for (const OpmlImportEntry& entry : result.entries) {
    if (entry.outcome == OpmlImportEntry::Outcome::Added) added << entry.feedId;
  }
  if (!added.isEmpty()) emit feedsAdded(added);
}

void OpmlTransfer::exportOpml() {
  const QString title = text("MSG_DSK_OPML_EXPORT");
  // An empty path means the save dialog was cancelled.
  const QString path =
      context_.messages.saveFileName(title, QStringLiteral("subscriptions.opml"), QStringLiteral("OPML (*.opml)"));
  if (path.isEmpty()) return;
  const Result<OpmlExportSummary> exported = OpmlDocument::ExportFeedsDb(
      context_.paths.feedsDb(), context_.identity.programName + QStringLiteral(" Subscriptions"), path,
      context_.messages);
  if (!exported) {
    // Only a failure from the export's own write gets the unwritable message here; other failures
    // show nothing from this method.
    if (exported.error().source == OpmlDocument::kExportSource) {
      context_.messages.showMessage(text("MSG_DSK_OPML_UNWRITABLE").arg(path), title, MessageIcon::Exclamation);
    }
    return;
  }
  // Reports how many categories and feeds were written, and where.
  context_.messages.showMessage(
      text("MSG_DSK_OPML_WRITTEN").arg(exported.value().categories).arg(exported.value().feeds).arg(path), title,
      MessageIcon::Information);
}

}  // namespace tidewell
