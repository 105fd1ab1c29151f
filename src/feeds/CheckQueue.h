#pragma once

#include "feeds/FeedCheckResult.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tidewell {

// The one way a feed is checked, whoever asks: a viewer, the scheduled run,
// Update All, the command line, the feed dialog's validation and discovery,
// an OPML import, an icon. The queue decides when each check may download
// (so many at once, so many to one host, none to a host that asked to be
// left alone for a while), downloads on this object's thread, and hands the
// answer to a worker thread that reads the store's validators before and
// parses and merges after, so nothing of a check touches the disk on the
// thread that owns the queue (the window's). Work on one item store (a merge,
// a read mark) runs one piece at a time in the order it was asked for; work
// on different stores runs side by side.
//
// Every callback is called on the queue's thread, later than the call that
// asked for it, and only while its context object lives.
class CheckQueue : public QObject {
  Q_OBJECT

 public:
  enum class Priority { Interactive, Background, Low };
  using Ticket = quint64;
  using Done = std::function<void(const FeedCheckResult&)>;

  static constexpr int kMaxConcurrency = 16;
  static constexpr int kDefaultPerHost = 6;
  // The longest Retry-After a check waits out before it is reported.
  static constexpr qint64 kMaxRetryWaitMs = 120'000;

  // manager: shared with the rest of the program (it must outlive the
  // queue); none: the queue makes its own.
  explicit CheckQueue(QNetworkAccessManager* manager = nullptr, QObject* parent = nullptr);
  ~CheckQueue() override;

  void setNetworkManager(QNetworkAccessManager* manager);
  // The connectivity test made before each check that asks for it; empty
  // means util::IsConnected.
  void setConnectivityTest(std::function<bool()> test) { isConnected_ = std::move(test); }
  void setConcurrency(int downloads);
  int concurrency() const { return concurrency_; }
  void setPerHostLimit(int downloads) { perHost_ = std::max(1, downloads); }
  void setMaxRetryWaitMs(qint64 milliseconds) { maxRetryWaitMs_ = milliseconds; }
  // Gives the address a check fetches, from its store's path and the
  // address as stored (a feed's credentials are kept apart from it:
  // FeedCredentials). Asked on the queue's thread when a check is queued.
  void setAddressForFetching(std::function<QString(const QString& storePath, const QString& url)> address) {
    addressForFetching_ = std::move(address);
  }

  // Queues a check. done is called once with its result; parsing, if given,
  // when an answer arrived and goes on to be read.
  Ticket submit(const FeedCheckRequest& request, Priority priority, QObject* context, Done done,
                std::function<void()> parsing = {});
  // A queued or downloading check ends with CheckOutcome::Aborted; one whose
  // answer is being read ends with what the reading gives (its store write is
  // never cut short). Unknown or finished tickets are ignored.
  void abort(Ticket ticket);
  // Like abort, but nothing is reported.
  void drop(Ticket ticket);

  // Runs work on a worker after every earlier piece of work on the same
  // store, then done (on the queue's thread, while context lives).
  void runOnStore(const QString& storePath, QObject* context, std::function<void()> work,
                  std::function<void()> done = {});

  // Checks waiting or running, and store work not yet done.
  int busy() const;
  // Blocks until every worker is idle (the command line before it exits).
  void waitForWorkers();

 signals:
  // Nothing is waiting or running any more.
  void idle();

 private:
  enum class State { Queued, Preparing, Downloading, Reading, Done };
  struct Job {
    Ticket ticket = 0;
    FeedCheckRequest request;
    Priority priority = Priority::Background;
    QPointer<QObject> context;
    Done done;
    std::function<void()> parsing;
    State state = State::Queued;
    QString host;
    DownloadOptions options;
    QPointer<FeedDownloader> downloader;
    bool holdsSlot = false;  // counted among the downloads running
    bool retried = false;
    bool silent = false;
    bool aborted = false;
  };
  struct StoreTask {
    std::function<void()> work;
    std::function<void()> after;
  };

  void dispatch();
  bool mayStart(const Job& job) const;
  void prepare(const std::shared_ptr<Job>& job);
  void releaseSlot(const std::shared_ptr<Job>& job);
  void download(const std::shared_ptr<Job>& job);
  void onDownloaded(const std::shared_ptr<Job>& job, const DownloadResult& result);
  void read(const std::shared_ptr<Job>& job, DownloadResult result);
  void finish(const std::shared_ptr<Job>& job, FeedCheckResult result);
  void enqueueStoreTask(const QString& storePath, StoreTask task);
  void startStoreTask(const QString& storePath);
  void storeTaskDone(const QString& storePath);
  void checkIdle();
  void unqueued(const QString& host);
  std::shared_ptr<Job> find(Ticket ticket) const;
  QNetworkAccessManager* network();

  QNetworkAccessManager* manager_ = nullptr;
  QNetworkAccessManager* ownManager_ = nullptr;
  std::function<bool()> isConnected_;
  std::function<QString(const QString&, const QString&)> addressForFetching_;
  int concurrency_ = 4;
  int perHost_ = kDefaultPerHost;
  qint64 maxRetryWaitMs_ = kMaxRetryWaitMs;
  Ticket nextTicket_ = 1;
  std::deque<std::shared_ptr<Job>> queued_[3];
  // Queued jobs by host: a dispatch stops looking once every such host is
  // busy, so a long list on one host is not walked at every start.
  QHash<QString, int> queuedPerHost_;
  QHash<Ticket, std::shared_ptr<Job>> active_;  // preparing, downloading or being read
  int downloading_ = 0;
  QHash<QString, int> perHostRunning_;
  QHash<QString, QDateTime> hostPausedUntil_;
  QTimer resume_;
  // Store work in order per store: the running piece, then those waiting.
  QHash<QString, std::deque<StoreTask>> storeTasks_;
  int storeWork_ = 0;
  bool wasBusy_ = false;
  QThreadPool workers_;
};

}  // namespace tidewell
