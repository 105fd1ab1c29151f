/*
 * Runs one check at a time through a CheckQueue, either one it is given or one it owns, and turns
 * the queue's callbacks into signals; a nonzero ticket_ marks a check in flight.
 */
#include "feeds/FeedCheck.h"

namespace tidewell {

FeedCheck::FeedCheck(CheckQueue& queue, CheckQueue::Priority priority, QObject* parent)
    : QObject(parent), queue_(queue), priority_(priority) {}

// ownQueue_ is declared before queue_, so it is built first and queue_ can bind to it.
FeedCheck::FeedCheck(QNetworkAccessManager* manager, std::function<bool()> isConnected, QObject* parent)
    : QObject(parent),
      ownQueue_(std::make_unique<CheckQueue>(manager)),
      queue_(*ownQueue_),
      priority_(CheckQueue::Priority::Interactive) {
  queue_.setConnectivityTest(std::move(isConnected));
}

FeedCheck::~FeedCheck() {
  // drop rather than abort, so no finished() is emitted while the object is being destroyed.
  if (ticket_ != 0) queue_.drop(ticket_);
}

bool FeedCheck::start(const FeedCheckRequest& request) {
  if (ticket_ != 0) return false;
  ticket_ = queue_.submit(
      request, priority_, this,
      [this](const FeedCheckResult& result) {
        // Cleared before the emit, so a slot connected to finished() can start the next check.
        ticket_ = 0;
        emit finished(result);
      },
      [this] { emit parsing(); });
  return true;
}

void FeedCheck::abort() {
  if (ticket_ != 0) queue_.abort(ticket_);
}

}  // namespace tidewell
