#include "scheduler/mScheduler.h"

#include "core/Utilities.h"
#include "feeds/CheckReport.h"
#include "feeds/FeedFetch.h"
#include "feeds/ItemStore.h"
#include "scheduler/NewItemsNotifier.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace tidewell {

mScheduler::mScheduler(const AppPaths& paths, mSettings& settings, SchedulerState& state, QObject* parent)
    : QObject(parent), paths_(paths), settings_(settings), state_(state), log_(paths.scheduleLog()) {}

mScheduler::~mScheduler() {
  if (active_) {
    abortAll();
    state_.Running = false;
    state_.inProgress = false;
  }
}

QString mScheduler::notificationLine(const NewItemsEntry& entry) {
  return entry.caption + QStringLiteral(" -- ") + QString::number(entry.count) + QStringLiteral(" New Items");
}

void mScheduler::setConnectivityTest(std::function<bool()> test) {
  isConnected_ = std::move(test);
  if (ownQueue_) ownQueue_->setConnectivityTest(isConnected_);
}

CheckQueue& mScheduler::queue() {
  if (queue_ != nullptr) return *queue_;
  if (!ownQueue_) {
    ownQueue_ = std::make_unique<CheckQueue>();
    ownQueue_->setConnectivityTest(isConnected_);
  }
  return *ownQueue_;
}

bool mScheduler::start() { return begin(nullptr); }

bool mScheduler::start(const QList<ScheduleEntry>& entries) { return begin(&entries); }

bool mScheduler::RunScheduledCheck() {
  if (!start()) return false;
  QEventLoop loop;
  connect(this, &mScheduler::finished, &loop, &QEventLoop::quit);
  if (active_) loop.exec();
  return true;
}

bool mScheduler::RunScheduledCheck(const QList<ScheduleEntry>& entries) {
  if (!start(entries)) return false;
  QEventLoop loop;
  connect(this, &mScheduler::finished, &loop, &QEventLoop::quit);
  if (active_) loop.exec();
  return true;
}

bool mScheduler::begin(const QList<ScheduleEntry>* entries) {
  if (active_ || state_.inProgress) return false;
  active_ = true;
  state_.inProgress = true;
  explicitEntries_ = entries != nullptr;
  entries_ = entries != nullptr ? *entries : QList<ScheduleEntry>();
  log_.WriteScheduleLog(QString(), true, false);
  // The rest follows from the event loop, so that finished() always comes
  // after start() has returned.
  QTimer::singleShot(0, this, &mScheduler::run);
  return true;
}

void mScheduler::run() {
  // The settings decide the announcement and the concurrency also for a run
  // over given feeds; a damaged schedule list has been reported by the load
  // and what was read of it stays.
  (void)settings_.LoadSchedulerSettings(true);
  settings_.LoadRetentionSettings();
  if (!explicitEntries_) entries_ = settings_.scheduleList;
  if (entries_.isEmpty()) {
    // A run of no feeds updated none: the last run's figures are not this one's.
    tally_ = Tally{};
    log_.WriteScheduleLog(kLogNoSources);
    log_.WriteScheduleLog(QString(), false, true);
    active_ = false;
    state_.inProgress = false;
    emit finished();
    return;
  }

  state_.summary.clear();
  state_.Running = true;
  tally_ = Tally{static_cast<int>(entries_.size()), 0, 0, false};
  errorChanges_.clear();
  const int wanted = concurrencyOverride_ > 0 ? concurrencyOverride_ : settings_.downloadConcurrency;
  queue().setConcurrency(std::clamp(wanted, 1, mSettings::kMaxDownloadConcurrency));
  checks_.assign(static_cast<size_t>(entries_.size()), Check());
  current_ = 0;
  waiting_ = false;
  // Every feed is asked for at once: the queue keeps to the limits, and its
  // workers store each answer as it comes; the log follows the list.
  // The connection is tested as each feed is asked for, so that its block
  // can say so before anything is sent.
  const auto connected = [this] { return isConnected_ ? isConnected_() : util::IsConnected(); };
  for (int i = 0; i < entries_.size(); ++i) {
    Check& check = checks_[static_cast<size_t>(i)];
    if (!connected()) {
      check.result = FeedCheckResult();
      check.result->outcome = CheckOutcome::NotConnected;
      continue;
    }
    FeedCheckRequest request = requestFor(entries_[i]);
    request.testConnectivity = false;
    check.ticket = queue().submit(request, CheckQueue::Priority::Background, this,
                                  [this, i](const FeedCheckResult& result) { onChecked(i, result); });
  }
  advance();
}

void mScheduler::onChecked(int index, const FeedCheckResult& result) {
  if (!active_ || index >= static_cast<int>(checks_.size())) return;
  Check& check = checks_[static_cast<size_t>(index)];
  check.ticket = 0;
  check.result = result;
  // Its items are stored whether or not the log has come to it yet.
  if (result.outcome == CheckOutcome::NewItems) emit itemsStored(entries_[index].feedId);
  if (waiting_ && index == current_) {
    waiting_ = false;
    completeFeed();
    advance();
  }
}

void mScheduler::advance() {
  for (;;) {
    if (current_ >= entries_.size() || !state_.Running) {
      finishRun();
      return;
    }
    const ScheduleEntry& entry = entries_[current_];
    emit feedStarted(current_, static_cast<int>(entries_.size()), entry.caption);
    log_.WriteScheduleLog(kLogChecking + entry.caption);
    Check& check = checks_[static_cast<size_t>(current_)];
    if (check.result && check.result->outcome == CheckOutcome::NotConnected) {
      noteResult(*check.result);
      // Said instead of the request's lines: nothing was sent.
      for (const QString& line : CheckReport::of(*check.result).log) log_.WriteScheduleLog(line);
      endFeed();
      continue;
    }
    log_.WriteScheduleLog(QString::fromLatin1(kLogSendingRequest));
    log_.WriteScheduleLog(QString::fromLatin1(kLogRequestSent));
    if (!check.result) {
      waiting_ = true;
      return;
    }
    completeFeed();
  }
}

FeedCheckRequest mScheduler::requestFor(const ScheduleEntry& entry) const {
  FeedCheckRequest request;
  request.url = entry.url;
  request.type = feedTypeFromCode(static_cast<qint16>(entry.feedType));
  request.storePath = paths_.itemStore(entry.feedId);
  request.retention =
      RetentionPolicy{settings_.retentionKeep, settings_.retentionDays, settings_.retentionIncludeUnread};
  request.timeoutMs = timeoutMs_;
  request.conditional = true;
  request.lockWaitMs = lockWaitMs_;
  // The run counts new items; the items themselves stay in the store.
  request.keepAddedItems = false;
  if (ruleSource_) request.rules = ruleSource_(entry.feedId);
  return request;
}

void mScheduler::completeFeed() {
  Check& check = checks_[static_cast<size_t>(current_)];
  const FeedCheckResult result = std::move(*check.result);
  check.result.reset();
  const ScheduleEntry& entry = entries_[current_];
  noteResult(result);
  for (const QString& line : CheckReport::of(result).log) log_.WriteScheduleLog(line);
  // Rules may silence some new items, or ask for them even when nothing else
  // is announced; the log still counts every item stored.
  if (result.outcome == CheckOutcome::NewItems) {
    if (const int announced = AnnouncedItems(result.merge.decisions, result.merge.added, true); announced > 0) {
      state_.summary.append({entry.caption, announced, entry.feedId});
    }
  }
  const bool checked = result.parsed();
  const QString feedId = entry.feedId;
  endFeed();
  if (checked) emit feedChecked(feedId, result.icon);
}

void mScheduler::noteResult(const FeedCheckResult& result) {
  const std::optional<QString> failure = CheckReport::of(result).failure;
  currentFailed_ = failure && !failure->isEmpty();
  if (!failure) return;
  const QString& feedId = entries_[current_].feedId;
  if (currentFailed_) {
    errorChanges_.insert(feedId, FeedError{*failure, QDateTime::currentDateTimeUtc()});
  } else {
    errorChanges_.insert(feedId, std::nullopt);
  }
}

void mScheduler::endFeed() {
  // A line break as text: with the write's own, two empty lines.
  log_.WriteScheduleLog(QStringLiteral("\r\n"));
  ++tally_.done;
  if (currentFailed_) ++tally_.failed;
  const bool failed = currentFailed_;
  currentFailed_ = false;
  const int index = current_++;
  emit feedDone(index, static_cast<int>(entries_.size()), entries_[index].feedId, failed);
}

void mScheduler::finishRun() {
  tally_.stopped = current_ < entries_.size();
  abortAll();
  if (!errorChanges_.isEmpty()) {
    // Beside the window, after any earlier write of the file.
    const FeedErrors errors(paths_.file(FeedErrors::kFileName));
    queue().runOnStore(errors.path(), this, [errors, changes = errorChanges_] { (void)errors.update(changes); });
  }
  log_.WriteScheduleLog(QString(), false, true);
  ShowNewItemsNotification();
  state_.Running = false;
  state_.inProgress = false;
  active_ = false;
  checks_.clear();
  emit finished();
}

void mScheduler::stop() {
  state_.Running = false;
  if (active_) dropChecks(static_cast<size_t>(current_) + 1);
}

void mScheduler::abortAll() {
  dropChecks(0);
  waiting_ = false;
}

void mScheduler::dropChecks(size_t first) {
  // Those not yet asked for are never sent; one being stored finishes its write.
  for (size_t i = first; i < checks_.size(); ++i) {
    Check& check = checks_[i];
    if (check.ticket != 0) queue().drop(check.ticket);
    check.ticket = 0;
  }
}

void mScheduler::ShowNewItemsNotification() {
  if (state_.summary.isEmpty() || settings_.notify != 1) return;
  NewItemsNotification notification;
  notification.autoClose = false;
  notification.canGainFocus = false;
  notification.makeTransparent = true;
  notification.transparencyPercentage = 10;
  notification.playSound = settings_.playSound == 1;
  if (notification.playSound) notification.soundFilePath = settings_.soundFile;
  for (const NewItemsEntry& entry : state_.summary) {
    notification.lines.append(notificationLine(entry));
    notification.feedIds.append(entry.feedId);
    notification.captions.append(entry.caption);
    notification.counts.append(entry.count);
  }
  if (notifier_ != nullptr) notifier_->showNewItems(notification);
}

}  // namespace tidewell
