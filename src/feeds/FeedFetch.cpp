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

std::optional<QString> CheckFailureText(const FeedCheckResult& result) {
  const QString arrow = QStringLiteral("--> Error: ");
  const auto plain = [&arrow](QString line) { return line.startsWith(arrow) ? line.mid(arrow.size()) : line; };
  switch (result.outcome) {
    case CheckOutcome::NewItems:
    case CheckOutcome::NoNewItems:
    case CheckOutcome::NotModified: return QString();
    case CheckOutcome::NotConnected: return plain(QString::fromLatin1(kLogNotConnected));
    case CheckOutcome::Timeout: return plain(QString::fromLatin1(kLogServerTimeout));
    case CheckOutcome::DownloadFailed:
      return result.download.errorMessage.isEmpty() ? QStringLiteral("Application failed to fetch Feed Data!")
                                                    : result.download.errorMessage;
    case CheckOutcome::ParseFailed: return ParseFailureText(result.format, result.parseFailure).mid(7);
    // The feed answered; its items could not be stored.
    case CheckOutcome::StoreLocked:
      return QStringLiteral("Feed Data file is in use by another check. New Items were not stored!");
    case CheckOutcome::StoreDamaged: return QStringLiteral("Feed Data file is damaged. New Items were not stored!");
    case CheckOutcome::SaveFailed:
      return QStringLiteral("Failed to save the Feed Data file! ") + result.merge.error.description;
    case CheckOutcome::Aborted:
    case CheckOutcome::Detected:
    case CheckOutcome::NotAFeed: return std::nullopt;
  }
  return std::nullopt;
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
