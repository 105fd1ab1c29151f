#pragma once

#include "feeds/CheckQueue.h"
#include "feeds/FeedCheckResult.h"

#include <QObject>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tidewell {

// One check at a time through the check queue, for a window or a command
// that follows one feed: start() returns at once and finished() always
// follows later, once.
class FeedCheck : public QObject {
  Q_OBJECT

 public:
  FeedCheck(CheckQueue& queue, CheckQueue::Priority priority, QObject* parent = nullptr);
  // A queue of its own over manager, with isConnected as its connectivity
  // test (empty means util::IsConnected): for the command line and tests.
  explicit FeedCheck(QNetworkAccessManager* manager, std::function<bool()> isConnected = {}, QObject* parent = nullptr);
  ~FeedCheck() override;

  // False (and nothing started) while a check is running.
  bool start(const FeedCheckRequest& request);
  void abort();
  bool isRunning() const { return ticket_ != 0; }

 signals:
  // An answer arrived and goes on to the parser.
  void parsing();
  void finished(const tidewell::FeedCheckResult& result);

 private:
  std::unique_ptr<CheckQueue> ownQueue_;
  CheckQueue& queue_;
  CheckQueue::Priority priority_;
  CheckQueue::Ticket ticket_ = 0;
};

}  // namespace tidewell
