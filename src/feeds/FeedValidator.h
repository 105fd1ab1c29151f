#pragma once

#include "feeds/FeedCheck.h"
#include "feeds/FeedDiscovery.h"
#include "feeds/FeedValidation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;

namespace tidewell {

class UserMessages;

struct CheckFeedRequest {
  QString url;
  QString debugXmlPath;  // where a valid document is copied ("Debug.xml"); empty: nowhere
  int timeoutMs = 6000;
  std::function<bool()> isConnected;  // empty means util::IsConnected
  // The program's check queue; none: one of the validation's own over manager.
  CheckQueue* queue = nullptr;
  QNetworkAccessManager* manager = nullptr;
  // A web page offering several feeds: the index of the one to take, or -1
  // for none (validation then ends quietly). Empty: none is taken.
  std::function<int(const QList<DiscoveredFeed>&)> chooseFeed;
};

// The feed dialog's validation: the common feed check in its detecting stage
// (connectivity, download within the time limit, type and title), with the
// dialog's messages ("Failed to access Internet!" with Retry/Cancel, "Timeout
// Error!", "Invalid Feed Data Format!", "Feed Type Not Supported!"). An
// address that gives a web page instead is looked through for the feeds it
// offers (FeedDiscovery): one is taken, several are offered through
// chooseFeed; the messages stay for a page without any.
//
// It never waits: start() returns at once and finished() follows once, from
// the event loop, with type -1 when validation failed or was cancelled.
class FeedValidator : public QObject {
  Q_OBJECT

 public:
  explicit FeedValidator(UserMessages& messages, QObject* parent = nullptr);
  ~FeedValidator() override;

  // False (and nothing started) while a validation is running.
  bool start(const CheckFeedRequest& request);
  // Stops a running validation: its downloads are aborted and finished()
  // follows quietly, with type -1, whatever arrives afterwards.
  void cancel();
  bool isRunning() const { return running_; }

 signals:
  void finished(const tidewell::FeedDetection& detection);

 private:
  void checkAddress();
  void onChecked(const FeedCheckResult& result);
  void onDiscovered(const QList<DiscoveredFeed>& feeds);
  // The message for an answer that is no feed; finishes with type -1.
  void refuse(const FeedCheckResult& result);
  void finish(const FeedDetection& detection);

  UserMessages& messages_;
  CheckFeedRequest request_;
  QPointer<FeedCheck> check_;
  QPointer<FeedDiscovery> discovery_;
  // The address's own answer, kept while its page is looked through.
  FeedCheckResult answer_;
  bool running_ = false;
  bool cancelled_ = false;
};

// FeedValidator's validation, waited for in a local event loop: for the
// command line and tests. Windows use FeedValidator itself.
FeedDetection CheckFeed(const CheckFeedRequest& request, UserMessages& messages);

}  // namespace tidewell
