#pragma once

#include "core/AppPaths.h"
#include "feeds/CheckQueue.h"
#include "feeds/FeedCheckResult.h"
#include "feeds/FeedErrors.h"
#include "scheduler/ScheduleLog.h"
#include "scheduler/SchedulerState.h"
#include "settings/mSettings.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tidewell {

class NewItemsNotifier;

// One scheduled check: every feed of the schedule list is downloaded,
// parsed, its new items stored and every step logged in schedule.log; at the
// end the feeds with new items are announced.
//
// Every feed goes through the check queue (up to the settings' concurrency
// at once, each with its own time limit, sent with the validators of its last
// answer), whose workers parse and store them side by side; the run logs
// them strictly in list order, so the log reads exactly as for a run that
// fetches one feed at a time. The run never blocks the event loop: start()
// returns at once and finished() follows; RunScheduledCheck() waits for it in
// a local event loop.
class mScheduler : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTimeoutMs = 10000;

  static inline const QString kLogNoSources = QStringLiteral("No Feed Sources found Configured for Schduled check!");
  static inline const QString kLogChecking = QStringLiteral("Checking ");
  // What a feed's check said is written as CheckReport words it.

  mScheduler(const AppPaths& paths, mSettings& settings, SchedulerState& state, QObject* parent = nullptr);
  ~mScheduler() override;

  // The announcement's window; none: nothing is shown.
  void setNotifier(NewItemsNotifier* notifier) { notifier_ = notifier; }
  // The program's check queue; none: the run makes its own.
  void setCheckQueue(CheckQueue* queue) { queue_ = queue; }
  // The connectivity test (of the run's queue); empty means util::IsConnected.
  void setConnectivityTest(std::function<bool()> test);
  // Each download's time limit (tests shorten it).
  void setTimeoutMs(int milliseconds) { timeoutMs_ = milliseconds; }
  // How long a merge waits for another writer of a store (tests shorten it).
  void setLockWaitMs(int milliseconds) { lockWaitMs_ = milliseconds; }
  // The rules each feed's new items meet as they are stored; none: no rules.
  void setRuleSource(std::function<RuleHook(const QString& feedId)> source) { ruleSource_ = std::move(source); }
  // Downloads in flight at once; 0 takes the settings' value.
  void setConcurrency(int downloads) { concurrencyOverride_ = downloads; }

  // RunScheduledCheck's asynchronous form over the schedule list of
  // AppCfg.cfg. False (and nothing written) when a run is in progress.
  bool start();
  // The same run over the given feeds instead of the schedule list; the
  // settings still decide the announcement and the concurrency.
  bool start(const QList<ScheduleEntry>& entries);

  // One complete run; returns when every feed is done, keeping the event
  // loop running meanwhile. False when a run was already in progress.
  bool RunScheduledCheck();
  bool RunScheduledCheck(const QList<ScheduleEntry>& entries);

  bool isActive() const { return active_; }
  // Ends the run before its next feed: the feed whose turn it is finishes,
  // and no later one is downloaded or stored from now on. Clearing Running
  // alone would let the downloads already under way store their items.
  void stop();

  // What the current (or last) run came to: its feeds, those whose turn
  // came, those that failed, and whether it was stopped before its end.
  struct Tally {
    int total = 0;
    int done = 0;
    int failed = 0;
    bool stopped = false;
  };
  const Tally& tally() const { return tally_; }
  // The feeds' errors the run found and cleared (FeedErrors.json is written
  // with them at the end of the run).
  const FeedErrorChanges& errorChanges() const { return errorChanges_; }

  // Announces the summary of the run through the notifier when it has
  // entries and announcements are on (alr = 1), with the sound when snd = 1.
  void ShowNewItemsNotification();

  void WriteScheduleLog(const QString& text, bool startBlock = false, bool finishBlock = false) const {
    log_.WriteScheduleLog(text, startBlock, finishBlock);
  }
  const ScheduleLog& log() const { return log_; }

  // "Caption -- 3 New Items".
  static QString notificationLine(const NewItemsEntry& entry);

 signals:
  // A feed's turn began (index from 0 in the run's list of count feeds).
  void feedStarted(int index, int count, const QString& caption);
  // A feed's answer was read as a feed (whether or not it had new items);
  // hints: where that answer says its icon may be found.
  void feedChecked(const QString& feedId, const tidewell::FeedIconHints& hints);
  // New items of a feed were stored (a window showing it lists them).
  void itemsStored(const QString& feedId);
  // A feed's turn ended: ok, or why it failed.
  void feedDone(int index, int count, const QString& feedId, bool failed);
  void finished();

 private:
  struct Check {
    CheckQueue::Ticket ticket = 0;
    std::optional<FeedCheckResult> result;
  };

  bool begin(const QList<ScheduleEntry>* entries);
  void run();
  void onChecked(int index, const FeedCheckResult& result);
  void advance();
  FeedCheckRequest requestFor(const ScheduleEntry& entry) const;
  void completeFeed();
  void noteResult(const FeedCheckResult& result);
  void endFeed();
  void finishRun();
  void abortAll();
  // Drops the queued and running checks from the feed at first on.
  void dropChecks(size_t first);
  CheckQueue& queue();

  AppPaths paths_;
  mSettings& settings_;
  SchedulerState& state_;
  ScheduleLog log_;
  NewItemsNotifier* notifier_ = nullptr;
  CheckQueue* queue_ = nullptr;
  std::unique_ptr<CheckQueue> ownQueue_;
  std::function<bool()> isConnected_;
  std::function<RuleHook(const QString&)> ruleSource_;
  int timeoutMs_ = kTimeoutMs;
  int lockWaitMs_ = 10000;
  int concurrencyOverride_ = 0;

  bool active_ = false;
  QList<ScheduleEntry> entries_;
  bool explicitEntries_ = false;
  std::vector<Check> checks_;
  int current_ = 0;  // the feed whose turn it is
  bool waiting_ = false;
  Tally tally_;
  FeedErrorChanges errorChanges_;
  bool currentFailed_ = false;
};

}  // namespace tidewell
