#pragma once

#include "feeds/FeedDownloader.h"

#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tidewell {

// Saves one enclosure (a podcast's audio or video) to a file the user chose,
// straight from the network to disk: the file appears whole when the
// download completes and never half-written (QSaveFile), a cancel or a
// failure leaves no file behind, and the download stops before it would use
// up the disk (the free space of the target's volume, less a reserve, is the
// cap; a server that announces more is refused before a byte is written).
// progress() reports bytes received and the total (-1 when unknown);
// finished() fires exactly once per start() with "" on success or the reason.
class EnclosureDownload : public QObject {
  Q_OBJECT

 public:
  // Room left on the volume after a download, so the system keeps working.
  static constexpr qint64 kReserveBytes = 64LL * 1024 * 1024;
  // A server that sends nothing for this long has dropped the download.
  static constexpr int kStallMs = 60000;

  explicit EnclosureDownload(QNetworkAccessManager* manager = nullptr, QObject* parent = nullptr);
  ~EnclosureDownload() override;

  // freeBytes replaces the volume query (tests).
  std::function<qint64(const QString& path)> freeSpace;
  // How long the server may send nothing before the download counts as dropped.
  int stallMs = kStallMs;

  void start(const QUrl& url, const QString& targetPath);
  void cancel();
  bool isRunning() const { return running_; }

  // The file name an address suggests ("episode-3.mp3"), "enclosure" when it has none.
  static QString suggestedFileName(const QUrl& url);

 signals:
  void progress(qint64 received, qint64 total);
  void finished(const QString& error);

 private:
  void onDownloaded(const DownloadResult& result);
  void end(const QString& reason);
  qint64 capBytes() const;

  // The shared downloader: its redirect policy, proxy, User-Agent and caps.
  FeedDownloader* download_;
  std::shared_ptr<QSaveFile> file_;
  QString target_;
  qint64 cap_ = 0;
  bool running_ = false;
  // Which start() a commit finishing on a worker belongs to.
  quint64 generation_ = 0;
};

}  // namespace tidewell
