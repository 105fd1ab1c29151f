#include "feeds/FeedFetch.h"

#include "core/UserMessages.h"
#include "core/Utilities.h"
#include "feeds/LogSink.h"

#include <QSaveFile>

namespace tidewell {

namespace {

const char* const kDownloadFailedTitle = "Download Failed!";

}  // namespace

void WriteDebugXml(const QString& path, const QByteArray& body) {
  if (path.isEmpty()) return;
  // Unbuffered and the counts checked: on a full disk the old copy stays
  // rather than commit() renaming a truncated one into place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
  if (file.write(body) != body.size() || file.write("\n", 1) != 1) {
    file.cancelWriting();
    return;
  }
  file.commit();
}

bool AcceptViewerDownload(const FeedCheckResult& result, UserMessages& messages) {
  switch (result.outcome) {
    case CheckOutcome::DownloadFailed:
      messages.showMessage(QStringLiteral("Application failed to fetch Feed Data! ") + result.download.errorMessage,
                           QString::fromLatin1(kDownloadFailedTitle), MessageIcon::Exclamation);
      return false;
    // The time-out has its own question; a cancelled check says nothing.
    case CheckOutcome::Timeout:
    case CheckOutcome::Aborted:
    case CheckOutcome::NotConnected: return false;
    default: return true;
  }
}

bool AcceptScheduledDownload(const FeedCheckResult& result, LogSink& log) {
  switch (result.outcome) {
    case CheckOutcome::Timeout: log.writeLine(QString::fromLatin1(kLogServerTimeout)); return false;
    case CheckOutcome::DownloadFailed:
    case CheckOutcome::Aborted:
      log.writeLine(QStringLiteral("--> Error: Application failed to fetch Feed Data! ") +
                    result.download.errorMessage);
      return false;
    default: return true;
  }
}

}  // namespace tidewell
