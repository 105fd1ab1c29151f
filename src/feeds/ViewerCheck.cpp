/*
 * Wraps a FeedCheck for the viewer. start() asks the offline question until the test passes or the
 * user cancels, then starts the check. onChecked() shows the result's message and, when a
 * time-out's question is answered with Retry, starts the same request again instead of emitting
 * finished(). executingChanged() fires only when the state actually changes.
 */
#include "feeds/ViewerCheck.h"

#include "core/Utilities.h"
#include "feeds/CheckReport.h"

namespace tidewell {

ViewerCheck::ViewerCheck(CheckQueue& queue, std::function<bool()> isConnected, UserMessages& messages,
                         QString programName, QObject* parent)
    : QObject(parent),
      check_(queue, CheckQueue::Priority::Interactive),
      isConnected_(std::move(isConnected)),
      messages_(messages),
      programName_(std::move(programName)) {
  connect(&check_, &FeedCheck::finished, this, &ViewerCheck::onChecked);
  // Executing ends when parsing starts, before finished.
  connect(&check_, &FeedCheck::parsing, this, [this] {
    setExecuting(false);
    emit parsing();
  });
}

bool ViewerCheck::start(const FeedCheckRequest& request) {
  if (check_.isRunning()) return false;
  // Each pass reruns the test, preferring an injected isConnected over util::IsConnected; tell()
  // returning false ends start() with nothing sent.
  while (!(isConnected_ ? isConnected_() : util::IsConnected())) {
    FeedCheckResult offline;
    offline.outcome = CheckOutcome::NotConnected;
    if (!CheckReport::of(offline, programName_).viewer->tell(messages_)) return false;
  }
  request_ = request;
  // The question above was the connectivity test.
  request_.testConnectivity = false;
  setExecuting(true);
  check_.start(request_);
  return true;
}

void ViewerCheck::abort() { check_.abort(); }

void ViewerCheck::setExecuting(bool executing) {
  if (executing_ == executing) return;
  executing_ = executing;
  emit executingChanged(executing);
}

void ViewerCheck::onChecked(const FeedCheckResult& result) {
  setExecuting(false);
  // One box at most; a time-out's is the Retry/Cancel question.
  const std::optional<CheckReport::Message> message = CheckReport::of(result, programName_).viewer;
  // When tell() returns true on a time-out, the stored request is restarted and finished() waits
  // for that attempt.
  if (message && message->tell(messages_) && result.outcome == CheckOutcome::Timeout) {
    setExecuting(true);
    check_.start(request_);
    return;
  }
  emit finished(result);
}

}  // namespace tidewell
