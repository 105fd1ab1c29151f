/*
 * Schedules feed checks. Submitted jobs wait in one queue per priority; dispatch starts them in
 * queue order within a global download limit, a per-host limit and any host pause, and each job
 * goes Queued, Preparing, Downloading, Reading, Done. Downloads run on this object's thread
 * through FeedDownloader, while reading validators and completing checks run on a thread pool,
 * with merges for one store path serialized in a per-path task deque. Results come back through
 * queued calls, so callbacks run on this object's thread, and idle() fires when queued, active and
 * store work together fall to zero.
 */
#include "feeds/CheckQueue.h"

#include "core/Utilities.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace tidewell {

namespace {

// fromUserInput accepts an address without a scheme; e.g. " News.Example.org/rss " gives
// "news.example.org", so jobs for one host share its counts.
QString hostOf(const QString& url) { return QUrl::fromUserInput(url.trimmed()).host().toLower(); }

// 429 Too Many Requests and 503 Service Unavailable are the statuses that may ask for a pause.
bool asksToWait(int status) { return status == 429 || status == 503; }

}  // namespace

CheckQueue::CheckQueue(QNetworkAccessManager* manager, QObject* parent) : QObject(parent), manager_(manager) {
  // Parsing and merging use a core each; more threads only wait on the disk.
  workers_.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
  // resume_ fires once, when the earliest host pause ends, to dispatch again.
  resume_.setSingleShot(true);
  connect(&resume_, &QTimer::timeout, this, &CheckQueue::dispatch);
}

CheckQueue::~CheckQueue() {
  // Outstanding jobs are silenced, and their downloads disconnected before the abort, so no
  // callback or onDownloaded runs during destruction.
  for (const std::shared_ptr<Job>& job : std::as_const(active_)) {
    job->silent = true;
    if (job->downloader) {
      job->downloader->disconnect(this);
      job->downloader->abort();
    }
  }
  // A store write in progress is finished, never cut short.
  workers_.waitForDone();
}

void CheckQueue::setNetworkManager(QNetworkAccessManager* manager) { manager_ = manager; }

QNetworkAccessManager* CheckQueue::network() {
  if (manager_ != nullptr) return manager_;
  // Created on first use and parented to this queue, only when no external manager was given.
  if (ownManager_ == nullptr) ownManager_ = new QNetworkAccessManager(this);
  return ownManager_;
}

void CheckQueue::setConcurrency(int downloads) {
  // Example: setConcurrency(0) gives 1, and any value above kMaxConcurrency gives kMaxConcurrency;
  // a raise takes effect in the dispatch scheduled next.
  concurrency_ = std::clamp(downloads, 1, kMaxConcurrency);
  QTimer::singleShot(0, this, &CheckQueue::dispatch);
}

CheckQueue::Ticket CheckQueue::submit(const FeedCheckRequest& request, Priority priority, QObject* context, Done done,
                                      std::function<void()> parsing) {
  auto job = std::make_shared<Job>();
  job->ticket = nextTicket_++;
  job->request = request;
  // The fetch address may be rewritten per store, but the host below comes from the request's own
  // URL.
  if (addressForFetching_) job->request.url = addressForFetching_(request.storePath, request.url);
  job->priority = priority;
  job->context = context;
  job->done = std::move(done);
  job->parsing = std::move(parsing);
  job->host = hostOf(request.url);
  queued_[static_cast<int>(priority)].push_back(job);
  // queuedPerHost_ counts queued jobs per host; dispatch compares its size with the set of blocked
  // hosts.
  ++queuedPerHost_[job->host];
  // Later, so that a result never arrives inside the call that asked for it.
  QTimer::singleShot(0, this, &CheckQueue::dispatch);
  return job->ticket;
}

std::shared_ptr<CheckQueue::Job> CheckQueue::find(Ticket ticket) const {
  if (const auto it = active_.constFind(ticket); it != active_.constEnd()) return *it;
  for (const auto& queue : queued_) {
    for (const std::shared_ptr<Job>& job : queue) {
      if (job->ticket == ticket) return job;
    }
  }
  return nullptr;
}

void CheckQueue::abort(Ticket ticket) {
  const std::shared_ptr<Job> job = find(ticket);
  // Unknown, finished or already aborted tickets are ignored.
  if (!job || job->aborted) return;
  job->aborted = true;
  // A job never started is pulled from its queue and put in active_, so it still counts as busy
  // until its Aborted result is delivered later.
  if (job->state == State::Queued) {
    auto& queue = queued_[static_cast<int>(job->priority)];
    queue.erase(std::remove(queue.begin(), queue.end(), job), queue.end());
    unqueued(job->host);
    FeedCheckResult result;
    result.outcome = CheckOutcome::Aborted;
    result.download.error = DownloadError::Aborted;
    result.download.errorMessage = downloadErrorText(DownloadError::Aborted);
    active_.insert(job->ticket, job);
    QTimer::singleShot(0, this, [this, job, result] { finish(job, result); });
  } else if (job->state == State::Downloading && job->downloader) {
    job->downloader->abort();
  }
  // Preparing: the download is not started once the worker returns.
  // Reading: the store write goes on and its result is reported.
}

// drop silences the job first, so the abort's result reaches no callback.
void CheckQueue::drop(Ticket ticket) {
  const std::shared_ptr<Job> job = find(ticket);
  if (!job) return;
  job->silent = true;
  abort(ticket);
}

bool CheckQueue::mayStart(const Job& job) const {
  // A host is refused while it runs perHost_ downloads or its pause lasts; e.g. with perHost_ 2
  // and two running, a third waits.
  if (perHostRunning_.value(job.host) >= perHost_) return false;
  const auto paused = hostPausedUntil_.constFind(job.host);
  return paused == hostPausedUntil_.constEnd() || *paused <= QDateTime::currentDateTimeUtc();
}

void CheckQueue::unqueued(const QString& host) {
  const auto count = queuedPerHost_.find(host);
  if (count != queuedPerHost_.end() && --*count <= 0) queuedPerHost_.erase(count);
}

void CheckQueue::dispatch() {
  QDateTime nextResume;
  QSet<QString> waiting;  // hosts that cannot start another download now
  for (auto& queue : queued_) {
    // Queue 0 is walked first, then the next ones; the inner loop stops once the download limit is
    // reached.
    for (auto it = queue.begin(); it != queue.end() && downloading_ < concurrency_;) {
      // Every host with queued work is busy: nothing further down can start.
      if (waiting.size() >= queuedPerHost_.size()) break;
      const std::shared_ptr<Job> job = *it;
      if (waiting.contains(job->host)) {
        ++it;
        continue;
      }
      // A blocked host is remembered so its later jobs are skipped, and the earliest pause end
      // among blocked hosts sets the resume timer.
      if (!mayStart(*job)) {
        waiting.insert(job->host);
        const auto paused = hostPausedUntil_.constFind(job->host);
        if (paused != hostPausedUntil_.constEnd() && (!nextResume.isValid() || *paused < nextResume)) {
          nextResume = *paused;
        }
        ++it;
        continue;
      }
      // erase returns the next iterator, so the loop goes on without incrementing.
      it = queue.erase(it);
      unqueued(job->host);
      active_.insert(job->ticket, job);
      ++downloading_;
      perHostRunning_[job->host] += 1;
      // holdsSlot lets releaseSlot return the slot only once, whichever path ends the job.
      job->holdsSlot = true;
      prepare(job);
    }
  }
  if (nextResume.isValid()) {
    // The delay is 1 ms past the pause end, clamped between 1 ms and the longest retry wait plus
    // one second; e.g. a pause ending in 2000 ms starts the timer at 2001 ms.
    resume_.start(static_cast<int>(
        std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(nextResume) + 1, 1, maxRetryWaitMs_ + 1000)));
  }
  checkIdle();
}

void CheckQueue::releaseSlot(const std::shared_ptr<Job>& job) {
  if (!job->holdsSlot) return;
  job->holdsSlot = false;
  --downloading_;
  // A host's entry is removed at zero, so perHostRunning_ holds only busy hosts.
  if (--perHostRunning_[job->host] <= 0) perHostRunning_.remove(job->host);
}

void CheckQueue::prepare(const std::shared_ptr<Job>& job) {
  job->state = State::Preparing;
  util::ClearUrlCache(job->request.url);
  // A per-request connectivity test wins over the queue's; with neither, util::IsConnected
  // decides.
  const std::function<bool()>& test = job->request.isConnected ? job->request.isConnected : isConnected_;
  if (job->request.testConnectivity && !(test ? test() : util::IsConnected())) {
    // The slot is freed at once, but the result arrives later through the event loop.
    releaseSlot(job);
    FeedCheckResult result;
    result.outcome = CheckOutcome::NotConnected;
    QTimer::singleShot(0, this, [this, job, result] { finish(job, result); });
    return;
  }
  // Only a conditional merge needs the store read first; every other check downloads at once.
  if (!job->request.conditional || job->request.stage != CheckStage::Merge) {
    job->options = CheckDownloadOptions(job->request);
    download(job);
    return;
  }
  // The validators of the last answer are in the store: read there, not here.
  const FeedCheckRequest request = job->request;
  // The store is read on a worker thread; the download must start back on this object's thread,
  // hence the queued invoke.
  workers_.start([this, job, request] {
    DownloadOptions options = CheckDownloadOptions(request);
    QMetaObject::invokeMethod(
        this,
        [this, job, options] {
          job->options = options;
          // An abort during preparing takes effect here, after the worker returns, with the same
          // Aborted result as for a queued job, and the freed slot is dispatched.
          if (job->aborted) {
            releaseSlot(job);
            FeedCheckResult result;
            result.outcome = CheckOutcome::Aborted;
            result.download.error = DownloadError::Aborted;
            result.download.errorMessage = downloadErrorText(DownloadError::Aborted);
            finish(job, result);
            dispatch();
            return;
          }
          download(job);
        },
        Qt::QueuedConnection);
  });
}

void CheckQueue::download(const std::shared_ptr<Job>& job) {
  job->state = State::Downloading;
  // The downloader is parented to the queue; onDownloaded schedules its deletion.
  auto* downloader = new FeedDownloader(network(), this);
  job->downloader = downloader;
  connect(downloader, &FeedDownloader::finished, this,
          [this, job](const DownloadResult& result) { onDownloaded(job, result); });
  downloader->start(job->options);
}

void CheckQueue::onDownloaded(const std::shared_ptr<Job>& job, const DownloadResult& result) {
  if (job->downloader) {
    job->downloader->disconnect(this);
    // Released from inside its own signal, so it goes later.
    job->downloader->deleteLater();
    job->downloader = nullptr;
  }
  releaseSlot(job);
  // A server that asks for a pause gets it: its other checks wait too, and
  // this one asks once more when the pause is over.
  if (result.completed() && asksToWait(result.httpStatus) && !job->retried && !job->aborted) {
    const qint64 wait = retryAfterMs(result.retryAfter, QDateTime::currentDateTimeUtc());
    if (wait >= 0 && wait <= maxRetryWaitMs_) {
      hostPausedUntil_.insert(job->host, QDateTime::currentDateTimeUtc().addMSecs(wait));
      job->retried = true;
      job->state = State::Queued;
      active_.remove(job->ticket);
      // push_front puts the retried job at the head of its priority's queue, so it starts as soon
      // as the pause ends.
      queued_[static_cast<int>(job->priority)].push_front(job);
      ++queuedPerHost_[job->host];
      dispatch();
      return;
    }
  }
  // Dispatching before reading lets the freed slot serve the next job while this result is
  // processed.
  dispatch();
  read(job, result);
}

void CheckQueue::read(const std::shared_ptr<Job>& job, DownloadResult result) {
  job->state = State::Reading;
  // Parsing is announced for a fresh body or a network error; a not-modified answer or other
  // failure is completed without it.
  const bool toParser = (result.completed() && !result.notModified()) || result.error == DownloadError::Network;
  if (toParser && job->parsing && job->context && !job->silent) job->parsing();
  const FeedCheckRequest request = job->request;
  auto finished = std::make_shared<FeedCheckResult>();
  auto work = [request, result = std::move(result), finished]() mutable {
    *finished = CompleteFeedCheck(request, std::move(result));
    // What was read stays in the store; a merge's caller needs only the outcome.
    if (request.stage == CheckStage::Merge) finished->download.body.clear();
    if (!request.keepAddedItems) finished->merge.addedItems.clear();
  };
  auto after = [this, job, finished] { finish(job, std::move(*finished)); };
  // Merges with a store path go through the per-store queue, so two merges never run on one store
  // at once; other work runs straight on the pool but still counts in storeWork_.
  if (request.stage == CheckStage::Merge && !request.storePath.isEmpty()) {
    enqueueStoreTask(request.storePath, {std::move(work), std::move(after)});
  } else {
    ++storeWork_;
    workers_.start([this, work = std::move(work), after = std::move(after)]() mutable {
      work();
      QMetaObject::invokeMethod(
          this,
          [this, after = std::move(after)] {
            --storeWork_;
            after();
          },
          Qt::QueuedConnection);
    });
  }
}

void CheckQueue::finish(const std::shared_ptr<Job>& job, FeedCheckResult result) {
  job->state = State::Done;
  active_.remove(job->ticket);
  if (!job->silent && job->context && job->done) job->done(result);
  checkIdle();
}

void CheckQueue::runOnStore(const QString& storePath, QObject* context, std::function<void()> work,
                            std::function<void()> done) {
  // The guard becomes null when context is destroyed, so done is skipped then while work still
  // runs.
  QPointer<QObject> guard(context);
  enqueueStoreTask(storePath, {std::move(work), [guard, done = std::move(done)] {
                                 if (guard && done) done();
                               }});
}

void CheckQueue::enqueueStoreTask(const QString& storePath, StoreTask task) {
  ++storeWork_;
  std::deque<StoreTask>& tasks = storeTasks_[storePath];
  tasks.push_back(std::move(task));
  // Only a path's first task starts here; later ones start from storeTaskDone when the one before
  // ends.
  if (tasks.size() == 1) startStoreTask(storePath);
}

void CheckQueue::startStoreTask(const QString& storePath) {
  std::function<void()> work = storeTasks_[storePath].front().work;
  workers_.start([this, storePath, work = std::move(work)] {
    if (work) work();
    QMetaObject::invokeMethod(
        this, [this, storePath] { storeTaskDone(storePath); }, Qt::QueuedConnection);
  });
}

void CheckQueue::storeTaskDone(const QString& storePath) {
  auto it = storeTasks_.find(storePath);
  if (it == storeTasks_.end() || it->empty()) return;
  // The next task starts before after() runs, so work that the callback queues for this path lines
  // up behind it.
  std::function<void()> after = std::move(it->front().after);
  it->pop_front();
  if (it->empty()) {
    storeTasks_.erase(it);
  } else {
    startStoreTask(storePath);
  }
  // storeWork_ drops before after(), so busy() seen inside the callback no longer counts this
  // task.
  --storeWork_;
  if (after) after();
  checkIdle();
}

int CheckQueue::busy() const {
  // Active jobs, pending store tasks and queued jobs all count as busy.
  int count = static_cast<int>(active_.size()) + storeWork_;
  for (const auto& queue : queued_) count += static_cast<int>(queue.size());
  return count;
}

void CheckQueue::checkIdle() {
  const bool busyNow = busy() > 0;
  // idle is emitted once per change from busy to not busy, not on every quiet check.
  if (wasBusy_ && !busyNow) {
    wasBusy_ = false;
    emit idle();
  }
  wasBusy_ = busyNow;
}

// Blocks until all pool work, store writes included, has ended.
void CheckQueue::waitForWorkers() { workers_.waitForDone(); }

}  // namespace tidewell
