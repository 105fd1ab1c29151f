#pragma once

#include "feeds/FeedDownloader.h"

class QNetworkAccessManager;

namespace tidewell::test {

// One download waited for in a local event loop: the program never waits for
// one, the tests of the downloader itself do.
DownloadResult fetchOnce(const DownloadOptions& options, QNetworkAccessManager* manager = nullptr);

}  // namespace tidewell::test
