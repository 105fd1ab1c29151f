/*
 * Saves an enclosure to a file the user picks. save() asks for the target, builds a saver parented
 * to the window, starts the clock and the download, and shows the progress box. Progress signals
 * set the bar in kilobytes and a label with the sizes and the speed, and a cancel reaches the
 * download once. When the download ends, the saver hides the box, shows a success or failure
 * message unless it was cancelled, emits finished() and deletes itself later. Its destroyed signal
 * takes the box with it.
 */
#include "feeds/ui/EnclosureSaver.h"

#include "app/AppContext.h"
#include "core/Utilities.h"
#include "feeds/EnclosureDownload.h"

#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace tidewell {

EnclosureSaver* EnclosureSaver::save(AppContext& context, QWidget* parent, QNetworkAccessManager* manager,
                                     const QString& url) {
  // Surrounding whitespace is trimmed from the address before it is parsed.
  const QUrl address(url.trimmed());
  const QString title = context.languages.getMessages(QStringLiteral("MSG_ART_DOWNLOAD"));
  const QString target = context.messages.saveFileName(title, EnclosureDownload::suggestedFileName(address),
                                                       QStringLiteral("All Files (*)"));
  // A blank answer means the user chose no file: no saver, box or download is created.
  if (util::IsBlank(target)) return nullptr;
  auto* saver = new EnclosureSaver(context, parent, manager, title, target);
  // The clock starts just before the download, so the speed counts from the request.
  saver->clock_.start();
  saver->download_->start(address, target);
  saver->progress_->show();
  return saver;
}

EnclosureSaver::EnclosureSaver(AppContext& context, QWidget* parent, QNetworkAccessManager* manager, QString title,
                               QString target)
    : QObject(parent),
      context_(context),
      download_(new EnclosureDownload(manager, this)),
      progress_(new QProgressDialog(context.languages.getMessages(QStringLiteral("MSG_ART_DOWNLOADING")),
                                    context.languages.getMessages(QStringLiteral("MSG_ART_CANCEL")), 0, 0, parent)),
      title_(std::move(title)),
      target_(std::move(target)),
      fileName_(QFileInfo(target_).fileName()) {
  // The box was made with the range 0 to 0, a busy bar, until onProgress learns a total.
  progress_->setObjectName(QStringLiteral("frmEnclosureProgress"));
  progress_->setWindowTitle(title_);
  progress_->setMinimumDuration(0);
  // Without auto-close and auto-reset, the box stays up at its maximum until onFinished hides it.
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  // Wide enough for the file's name and the figures without eliding them.
  progress_->setMinimumWidth(420);
  progress_->setLabelText(fileName_);
  // The box goes with the saver, also when the window closes first.
  connect(this, &QObject::destroyed, progress_, &QObject::deleteLater);
  // Cancel and the box's close say canceled(); Escape only rejects the box.
  connect(progress_, &QProgressDialog::canceled, this, &EnclosureSaver::cancel);
  connect(progress_, &QDialog::rejected, this, &EnclosureSaver::cancel);
  connect(download_, &EnclosureDownload::progress, this, &EnclosureSaver::onProgress);
  connect(download_, &EnclosureDownload::finished, this, &EnclosureSaver::onFinished);
}

void EnclosureSaver::cancel() {
  // Cancel and rejected can both fire for one action, and the flag lets only the first reach the
  // download.
  if (cancelled_) return;
  cancelled_ = true;
  download_->cancel();
}

void EnclosureSaver::onProgress(qint64 received, qint64 total) {
  // Kilobytes, so a large file stays within the bar's int range.
  if (total > 0) progress_->setMaximum(static_cast<int>(total / 1024));
  progress_->setValue(static_cast<int>(received / 1024));
  const QLocale locale;
  // At least 1 ms, so the speed never divides by zero. Example: 2,048,000 bytes after 1,000 ms
  // gives 2,048,000 bytes per second.
  const qint64 elapsed = std::max<qint64>(clock_.elapsed(), 1);
  const QString speed = locale.formattedDataSize(received * 1000 / elapsed);
  const QString figures = total > 0
                              ? context_.languages.getMessages(QStringLiteral("MSG_ART_PROGRESS"))
                                    .arg(locale.formattedDataSize(received), locale.formattedDataSize(total), speed)
                              : context_.languages.getMessages(QStringLiteral("MSG_ART_PROGRESSU"))
                                    .arg(locale.formattedDataSize(received), speed);
  progress_->setLabelText(fileName_ + QLatin1Char('\n') + figures);
}

void EnclosureSaver::onFinished(const QString& error) {
  // A cancel seen only by the box, through wasCanceled(), also counts.
  const bool cancelled = cancelled_ || progress_->wasCanceled();
  progress_->hide();
  if (!cancelled && error.isEmpty()) {
    context_.messages.showMessage(context_.languages.getMessages(QStringLiteral("MSG_ART_SAVED")) + target_,
                                  QStringLiteral("Done!"), MessageIcon::Information);
  } else if (!cancelled) {
    // A cancelled download ends silently, with only finished().
    context_.messages.showMessage(context_.languages.getMessages(QStringLiteral("MSG_ART_FAILED")) + error, title_,
                                  MessageIcon::Exclamation);
  }
  emit finished();
  // Released from inside the download's signal, so it goes later.
  deleteLater();
}

}  // namespace tidewell
