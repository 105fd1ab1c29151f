/*
 * Turns one check's result into every form the user may see, through a single switch over its
 * outcome in of(): the viewer's box, the feed dialog's box, the scheduled check's log lines and
 * the short failure reason. The helpers box() and question() build plain OK boxes and Retry/Cancel
 * questions, and withoutArrow() derives a stored reason from a log line. parseMessage() supplies
 * the viewer's box for parse failures, and Message::tell() shows any of these boxes through
 * UserMessages.
 */
#include "feeds/CheckReport.h"

#include "core/RuntimeError.h"
#include "feeds/FeedValidation.h"

namespace tidewell {

namespace {

const QString kArrow = QStringLiteral("--> Error: ");
const QString kFetchFailed = QStringLiteral("Application failed to fetch Feed Data!");
const QString kNotConnectedLog = QStringLiteral(
    "--> Error: Application failed to access Internet. Either machine is not connected to Internet or Firewall "
    "blocked application.");
const QString kTimeoutText =
    QStringLiteral("Server did not respond in timely manner. Application failed to fetch Feed Data!");

// Removes the "--> Error: " prefix only when the line starts with it, so a failure reason can
// reuse a log constant; kNotConnectedLog becomes "Application failed to access Internet. ..." with
// nothing else changed.
QString withoutArrow(const QString& line) { return line.startsWith(kArrow) ? line.mid(kArrow.size()) : line; }

// A plain box never asks Retry; its icon is Exclamation unless the caller says otherwise.
CheckReport::Message box(const QString& text, const QString& title, MessageIcon icon = MessageIcon::Exclamation) {
  return {false, text, title, icon};
}

CheckReport::Message question(const QString& text, const QString& title, MessageIcon icon) {
  return {true, text, title, icon};
}

// The feed dialog's refusal of an answer that is no feed.
CheckReport::Message refusal(const FeedCheckResult& result) {
  // Only an XML error gets the invalid-feed text, followed by a blank line (two CRLFs) and the
  // reason built from base, download and XML error; every other refusal gets the unsupported-feed
  // box with the Information icon.
  if (result.detection.failure == DetectFailure::InvalidXml) {
    return box(QString::fromLatin1(kCheckFeedInvalidText) + QStringLiteral("\r\n\r\n") +
                   InvalidFeedReason(result.base, result.download, result.detection.xmlError),
               QString::fromLatin1(kCheckFeedInvalidTitle));
  }
  return box(QString::fromLatin1(kCheckFeedUnsupportedText), QString::fromLatin1(kCheckFeedUnsupportedTitle),
             MessageIcon::Information);
}

}  // namespace

// EmptyData and InvalidXml have their own fixed texts; None and InvalidFeed both fall through to
// the format's InvalidFeed text, so even None yields a box.
CheckReport::Message CheckReport::parseMessage(FeedFormat format, ParseFailure failure) {
  switch (failure) {
    case ParseFailure::EmptyData:
      return box(QStringLiteral("Server returned empty data stream!"), QStringLiteral("Invalid Server Response!"));
    case ParseFailure::InvalidXml:
      return box(QStringLiteral("Server returned Feed data in invalid XML format!"),
                 QStringLiteral("Invalid Data Format!"));
    case ParseFailure::None:
    case ParseFailure::InvalidFeed: break;
  }
  return box(ParseFailureText(format, ParseFailure::InvalidFeed).mid(7), QStringLiteral("Invalid Feed XML!"));
}

// For a question the result is askRetryCancel's answer; a plain box is shown and always returns
// false.
bool CheckReport::Message::tell(UserMessages& messages) const {
  if (asksRetry) return messages.askRetryCancel(text, title, icon);
  messages.showMessage(text, title, icon);
  return false;
}

CheckReport CheckReport::of(const FeedCheckResult& result, const QString& programName) {
  CheckReport report;
  // The download's own message is appended after a space; when that message is empty the text ends
  // in a trailing space.
  const QString fetchFailed = kFetchFailed + QLatin1Char(' ') + result.download.errorMessage;
  // What follows an answer that was read: the parse, its verdict, the end.
  const auto read = [&report](const QString& verdict = {}) {
    report.log << kLogParsing;
    if (!verdict.isEmpty()) report.log << verdict;
    report.log << kLogDone;
  };
  switch (result.outcome) {
    case CheckOutcome::NewItems:
      // For example, merge.added 3 gives "    3 New Items found!" between the parsing and Done
      // lines.
      read(QStringLiteral("    ") + QString::number(result.merge.added) + kLogNewItemsSuffix);
      // Set to an empty string rather than left unset, so the feed's earlier error is forgotten.
      report.failure = QString();
      break;
    case CheckOutcome::NoNewItems:
      // A feed without items says nothing more, as it always has.
      read(result.parsedCount > 0 ? kLogNoNewItems : QString());
      report.failure = QString();
      break;
    case CheckOutcome::NotModified:
      // No parsing line here: a not-modified answer carries nothing to read.
      report.log << kLogNoNewItems << kLogDone;
      report.failure = QString();
      break;
    // Both the viewer and the dialog get a Retry/Cancel question here, and the single log line
    // stands in for the request's own lines.
    case CheckOutcome::NotConnected:
      report.viewer = question(
          QStringLiteral("Cannot check Feed URL for new Items, Application failed to access Internet on this machine. "
                         "Please make sure you're connected to Internet and Firewall application (if any) is "
                         "configured properly to grant Internet access for ") +
              programName,
          QStringLiteral("Working Offline?"), MessageIcon::Exclamation);
      report.dialog = question(QString::fromLatin1(kCheckFeedOfflineText), QString::fromLatin1(kCheckFeedOfflineTitle),
                               MessageIcon::Information);
      report.log << kNotConnectedLog;
      report.failure = withoutArrow(kNotConnectedLog);
      break;
    case CheckOutcome::Timeout:
      report.viewer = question(kTimeoutText, QStringLiteral("Server Timeout!"), MessageIcon::Exclamation);
      report.dialog = box(QString::fromLatin1(kCheckFeedTimeoutText), QString::fromLatin1(kCheckFeedTimeoutTitle),
                          MessageIcon::Information);
      report.log << kArrow + kTimeoutText;
      report.failure = kTimeoutText;
      break;
    case CheckOutcome::DownloadFailed:
      report.viewer = box(fetchFailed, QStringLiteral("Download Failed!"));
      report.dialog = report.viewer;
      report.log << kArrow + fetchFailed;
      // The stored reason is the server's message alone, falling back to the fixed fetch-failed
      // text when that message is empty.
      report.failure = result.download.errorMessage.isEmpty() ? kFetchFailed : result.download.errorMessage;
      break;
    // Aborted writes only the log line; viewer, dialog and failure all stay unset.
    case CheckOutcome::Aborted: report.log << kArrow + fetchFailed; break;
    case CheckOutcome::ParseFailed:
      report.viewer = parseMessage(result.format, result.parseFailure);
      // The format-specific parse log line sits as the verdict between the parsing and Done lines.
      read(ParseFailureLogLine(result.format, result.parseFailure));
      report.failure = ParseFailureText(result.format, result.parseFailure).mid(7);
      break;
    // The feed answered; its items could not be stored.
    case CheckOutcome::StoreLocked:
      report.viewer = box(QString::fromLatin1(kStoreBusyText), QString::fromLatin1(kStoreBusyTitle));
      read(kLogStoreLocked);
      report.failure = withoutArrow(kLogStoreLocked);
      break;
    case CheckOutcome::StoreDamaged:
      report.viewer =
          box(QStringLiteral("Failed to load the Feed Data file details."), QStringLiteral("Invalid File format!"));
      read(kLogStoreDamaged);
      report.failure = withoutArrow(kLogStoreDamaged);
      break;
    case CheckOutcome::SaveFailed:
      // The merge error's description appears in the Critical box, the log line and the stored
      // reason alike.
      report.viewer = box(runtimeErrorText(2, result.merge.error.description),
                          runtimeErrorTitle(QStringLiteral("AddNewItemsToList")), MessageIcon::Critical);
      read(kLogSaveFailed + result.merge.error.description);
      report.failure = withoutArrow(kLogSaveFailed) + result.merge.error.description;
      break;
    // A detection is the feed dialog's and the import's: the log never sees one.
    case CheckOutcome::Detected: read(); break;
    case CheckOutcome::NotAFeed:
      // Only the dialog gets a refusal; the viewer and the failure stay unset.
      report.dialog = refusal(result);
      read();
      break;
  }
  return report;
}

}  // namespace tidewell
