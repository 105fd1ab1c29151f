/*
 * Runs the feed dialog's validation as an asynchronous chain. start() builds a fresh FeedCheck and
 * FeedDiscovery, and checkAddress() vets the address and runs the detecting check. onChecked()
 * routes the check's outcome, sending a body that looks like HTML to discovery, whose list
 * onDiscovered() turns into a result. Every path ends in finish(), which clears running_ and emits
 * finished(). cancelled_, set by cancel(), turns any later answer into a failure. CheckFeed waits
 * for all of this in a local event loop.
 */
#include "feeds/FeedValidator.h"

#include "core/UserMessages.h"
#include "feeds/CheckReport.h"
#include "feeds/LinkPolicy.h"

#include <QEventLoop>
#include <QTimer>

namespace tidewell {

namespace {

// The default type of -1, together with NotSupported, is the failed result every refusing path
// uses.
FeedDetection failed() {
  FeedDetection detection;
  detection.failure = DetectFailure::NotSupported;
  return detection;
}

// The failure stays None, so ok() holds, and the icon hints stay empty.
FeedDetection discovered(const DiscoveredFeed& feed) {
  FeedDetection detection;
  detection.type = feed.type;
  detection.hasTitle = !feed.title.isEmpty();
  detection.title = feed.title;
  detection.feedUrl = feed.url;
  return detection;
}

}  // namespace

FeedValidator::FeedValidator(UserMessages& messages, QObject* parent) : QObject(parent), messages_(messages) {}

FeedValidator::~FeedValidator() {
  // Whatever still runs reports to nobody.
  if (check_) check_->disconnect(this);
  if (discovery_) discovery_->disconnect(this);
}

bool FeedValidator::start(const CheckFeedRequest& request) {
  // A second start is refused, so the running validation's request_ and answer_ stay intact.
  if (running_) return false;
  running_ = true;
  cancelled_ = false;
  request_ = request;
  request_.url = request.url.trimmed();
  answer_ = FeedCheckResult();
  // The check and the search are made for this request's network manager.
  if (check_) check_->deleteLater();
  if (discovery_) discovery_->deleteLater();
  if (request.queue != nullptr) {
    check_ = new FeedCheck(*request.queue, CheckQueue::Priority::Interactive, this);
    discovery_ = new FeedDiscovery(*request.queue, request.timeoutMs, this);
  } else {
    check_ = new FeedCheck(request.manager, request.isConnected, this);
    discovery_ = new FeedDiscovery(request.manager, request.timeoutMs, this);
  }
  connect(check_, &FeedCheck::finished, this, &FeedValidator::onChecked);
  connect(discovery_, &FeedDiscovery::finished, this, &FeedValidator::onDiscovered);
  checkAddress();
  return true;
}

void FeedValidator::checkAddress() {
  // The same address check as an OPML import's: nothing but a web address
  // is ever fetched, whichever way the feed comes in.
  if (!LinkPolicy::feedAddress(request_.url)) {
    // From the event loop, so that finished() always comes after start() returned.
    QTimer::singleShot(0, this, [this] {
      messages_.showMessage(QString::fromLatin1(kCheckFeedInvalidText) + QStringLiteral("\r\n\r\n") +
                                QStringLiteral("The address is not a valid web address."),
                            QString::fromLatin1(kCheckFeedInvalidTitle), MessageIcon::Exclamation);
      finish(failed());
    });
    return;
  }
  FeedCheckRequest check;
  check.stage = CheckStage::Detect;
  check.url = request_.url;
  check.timeoutMs = request_.timeoutMs;
  check.debugXmlPath = request_.debugXmlPath;
  check.isConnected = request_.isConnected;
  check_->start(check);
}

void FeedValidator::cancel() {
  if (!running_) return;
  cancelled_ = true;
  // Each reports its end, which finishes the validation quietly.
  check_->abort();
  discovery_->abort();
}

void FeedValidator::onChecked(const FeedCheckResult& result) {
  if (cancelled_) {
    finish(failed());
    return;
  }
  switch (result.outcome) {
    case CheckOutcome::NotConnected:
      // When tell() returns true, the same address is checked again with the same check object.
      // Otherwise the case falls through to failure.
      if (CheckReport::of(result).dialog->tell(messages_)) {
        checkAddress();
        return;
      }
      break;
    case CheckOutcome::Detected: finish(result.detection); return;
    case CheckOutcome::NotAFeed:
      // The answer is kept so that refuse() still has the original download if the page offers no
      // feed.
      if (FeedDiscovery::looksLikeHtml(result.download.body)) {
        answer_ = result;
        discovery_->start(result.download.body, result.base);
        return;
      }
      refuse(result);
      return;
    // The time-out's box; "Download Failed!" for a body too large, a TLS
    // failure or a refused redirect; an abort says nothing.
    case CheckOutcome::Timeout:
    case CheckOutcome::DownloadFailed:
    case CheckOutcome::Aborted:
      // The dialog is optional; an abort carries none and finishes silently.
      if (const std::optional<CheckReport::Message> message = CheckReport::of(result).dialog) message->tell(messages_);
      break;
    // A detecting check neither parses nor merges.
    case CheckOutcome::NewItems:
    case CheckOutcome::NoNewItems:
    case CheckOutcome::NotModified:
    case CheckOutcome::ParseFailed:
    case CheckOutcome::StoreLocked:
    case CheckOutcome::StoreDamaged:
    case CheckOutcome::SaveFailed: break;
  }
  // Every case that breaks out of the switch ends as a failure.
  finish(failed());
}

void FeedValidator::onDiscovered(const QList<DiscoveredFeed>& feeds) {
  if (cancelled_) {
    finish(failed());
    return;
  }
  // With several feeds, no chooser, -1 or an out-of-range index all fail quietly. For example,
  // three feeds and a choice of 3 give failed().
  if (feeds.size() > 1) {
    const int chosen = request_.chooseFeed ? request_.chooseFeed(feeds) : -1;
    finish(chosen < 0 || chosen >= feeds.size() ? failed() : discovered(feeds.at(chosen)));
    return;
  }
  if (feeds.size() == 1) {
    finish(discovered(feeds.first()));
    return;
  }
  // A page with no feeds is refused with the address's own answer, which gives the invalid-format
  // message.
  refuse(answer_);
}

void FeedValidator::refuse(const FeedCheckResult& result) {
  FeedDetection detection = result.detection;
  CheckReport::of(result).dialog->tell(messages_);
  // The title and other fields of the check's detection are kept; only the type is forced to -1.
  detection.type = -1;
  finish(detection);
}

void FeedValidator::finish(const FeedDetection& detection) {
  // running_ is cleared before the emit, so a slot on finished() may start a new validation.
  running_ = false;
  emit finished(detection);
}

// A fresh validator is not running, so start() succeeds. Because finished() always comes from the
// event loop, quit() cannot arrive before exec() begins.
FeedDetection CheckFeed(const CheckFeedRequest& request, UserMessages& messages) {
  FeedValidator validator(messages);
  FeedDetection detection = failed();
  QEventLoop loop;
  QObject::connect(&validator, &FeedValidator::finished, &loop, [&](const FeedDetection& result) {
    detection = result;
    loop.quit();
  });
  if (validator.start(request)) loop.exec();
  return detection;
}

}  // namespace tidewell
