/*
 * Blocks in a local event loop until one FeedDownloader emits finished, then returns its result.
 */
#include "support/WaitForDownload.h"

#include <QEventLoop>

namespace tidewell::test {

DownloadResult fetchOnce(const DownloadOptions& options, QNetworkAccessManager* manager) {
  FeedDownloader downloader(manager);
  QEventLoop loop;
  QObject::connect(&downloader, &FeedDownloader::finished, &loop, &QEventLoop::quit);
  downloader.start(options);
  loop.exec();
  return downloader.result();
}

}  // namespace tidewell::test
