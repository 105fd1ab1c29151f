#include "feeds/EnclosureDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QStorageInfo>
#include <QThreadPool>

namespace tidewell {

EnclosureDownload::EnclosureDownload(QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent), download_(new FeedDownloader(manager, this)) {
  connect(download_, &FeedDownloader::progress, this, &EnclosureDownload::progress);
  connect(download_, &FeedDownloader::finished, this, &EnclosureDownload::onDownloaded);
}

EnclosureDownload::~EnclosureDownload() {
  download_->disconnect(this);
  download_->abort();
  if (file_) file_->cancelWriting();
}

QString EnclosureDownload::suggestedFileName(const QUrl& url) {
  const QString name = QFileInfo(url.path()).fileName();
  return name.isEmpty() ? QStringLiteral("enclosure") : name;
}

qint64 EnclosureDownload::capBytes() const {
  const QString folder = QFileInfo(target_).absolutePath();
  const qint64 free = freeSpace ? freeSpace(folder) : QStorageInfo(folder).bytesAvailable();
  return qMax<qint64>(0, free - kReserveBytes);
}

void EnclosureDownload::start(const QUrl& url, const QString& targetPath) {
  cancel();
  ++generation_;
  target_ = targetPath;
  running_ = true;
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    QMetaObject::invokeMethod(
        this, [this] { end(QStringLiteral("The enclosure's address is not a web address.")); }, Qt::QueuedConnection);
    return;
  }
  file_ = std::make_shared<QSaveFile>(targetPath);
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    const QString reason = file_->errorString();
    file_.reset();
    QMetaObject::invokeMethod(
        this, [this, reason] { end(reason); }, Qt::QueuedConnection);
    return;
  }
  cap_ = capBytes();
  DownloadOptions options;
  options.url = url;
  options.timeoutMs = stallMs;
  options.idleTimeout = true;
  options.maxBodyBytes = cap_;
  // Straight to the file: an episode may be larger than memory.
  options.sink = [file = file_](const QByteArray& chunk) {
    return file->write(chunk) == chunk.size() ? QString() : file->errorString();
  };
  download_->start(options);
}

void EnclosureDownload::cancel() {
  // Once the last byte is in, the file is being made durable: too late to cancel.
  if (!running_ || !download_->isRunning()) return;
  // The downloader answers the abort at once; that answer is not this end.
  running_ = false;
  download_->abort();
  end(QStringLiteral("Cancelled."));
}

void EnclosureDownload::end(const QString& reason) {
  if (file_) file_->cancelWriting();
  file_.reset();
  running_ = false;
  emit finished(reason);
}

void EnclosureDownload::onDownloaded(const DownloadResult& result) {
  if (!running_) return;
  switch (result.error) {
    case DownloadError::None: break;
    case DownloadError::TooLarge:
      end(result.httpStatus > 0 && result.receivedBytes == 0
              ? QStringLiteral("The enclosure does not fit on the disk.")
              : QStringLiteral("The enclosure does not fit on the disk (stopped after %1 bytes).")
                    .arg(result.receivedBytes));
      return;
    default: end(result.errorMessage); return;
  }
  if (result.httpStatus != 0 && (result.httpStatus < 200 || result.httpStatus > 299)) {
    end(QStringLiteral("The server answered %1.").arg(result.httpStatus));
    return;
  }
  // The whole file is on its way to the disk; making it durable may take a
  // while for a large one, so it happens beside the window. The watcher goes
  // with this object: a result nobody waits for any more is dropped.
  std::shared_ptr<QSaveFile> file = std::move(file_);
  auto promise = std::make_shared<QPromise<QString>>();
  auto* watcher = new QFutureWatcher<QString>(this);
  connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, generation = generation_] {
    watcher->deleteLater();
    if (generation == generation_) end(watcher->result());
  });
  watcher->setFuture(promise->future());
  QThreadPool::globalInstance()->start([file, promise] {
    promise->start();
    promise->addResult(file->commit() ? QString() : file->errorString());
    promise->finish();
  });
}

}  // namespace tidewell
