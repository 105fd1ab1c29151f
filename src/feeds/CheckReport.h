#pragma once

#include "core/UserMessages.h"
#include "feeds/FeedCheckResult.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tidewell {

// What a check's outcome says, in each of the ways it reaches the user: the
// feed viewer's box, the feed dialog's box (the command line's add-feed
// prints the same on stderr), the scheduled check's log lines, and the short
// reason kept for a failing feed (FeedErrors.json, list --json). Every text
// is written here once, one row per outcome; the callers only choose their
// column.
struct CheckReport {
  // The scheduled check's lines for what it read.
  static inline const QString kLogParsing = QStringLiteral("    Parsing Feed content ...");
  static inline const QString kLogNoNewItems = QStringLiteral("    No New Items found!");
  static inline const QString kLogNewItemsSuffix = QStringLiteral(" New Items found!");
  static inline const QString kLogDone = QStringLiteral("    Done!");
  // A check whose new items could not be stored says so instead of counting them.
  static inline const QString kLogStoreLocked =
      QStringLiteral("--> Error: Feed Data file is in use by another check. New Items were not stored!");
  static inline const QString kLogStoreDamaged =
      QStringLiteral("--> Error: Feed Data file is damaged. New Items were not stored!");
  static inline const QString kLogSaveFailed = QStringLiteral("--> Error: Failed to save the Feed Data file! ");

  // One box: shown with OK, or a Retry/Cancel question.
  struct Message {
    bool asksRetry = false;
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::Exclamation;

    // Shows the box; true when it asked and the answer was Retry.
    bool tell(UserMessages& messages) const;
  };

  // The viewer's box; none when the outcome says nothing (new items, none,
  // cancelled). NotConnected is the question asked before anything is sent.
  std::optional<Message> viewer;
  // The feed dialog's box for a detection; none for a feed found, a cancel.
  // A refused answer (NotAFeed) is told only after the page offered no feed.
  std::optional<Message> dialog;
  // The scheduled check's lines after the request went out (NotConnected:
  // instead of the request's lines), "    Done!" included when it is written.
  QStringList log;
  // Why the feed failed, without the log's arrow: "" for an answer read as a
  // feed (its old error is forgotten), none when the outcome says nothing
  // about the feed (cancelled, a detection).
  std::optional<QString> failure;

  // programName completes the viewer's offline question.
  static CheckReport of(const FeedCheckResult& result, const QString& programName = {});
  // The viewer's box for what the parser made of an answer (failure not None).
  static Message parseMessage(FeedFormat format, ParseFailure failure);
};

}  // namespace tidewell
