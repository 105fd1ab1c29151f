#pragma once

#include "core/AppPaths.h"
#include "core/Result.h"
#include "feeddb/OpmlDocument.h"
#include "feeds/CheckQueue.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace tidewell {

class FeedCredentials;

class UserMessages;

// What became of one feed of an imported list.
struct OpmlImportEntry {
  enum class Outcome { Added, Duplicate, Refused };
  Outcome outcome = Outcome::Refused;
  QString category;
  QString name;  // as stored (the feed's own title when it has one)
  QString url;
  QString feedId;  // when added
  QString reason;  // when refused
};

// A category's feeds that did not fit in it (FeedsDocument::kMaxChildren).
struct OpmlFullCategory {
  QString category;
  int refused = 0;
};

struct OpmlImportReport {
  std::vector<OpmlImportEntry> entries;  // document order
  // Said once per category, whatever the number of feeds refused for want of room.
  std::vector<OpmlFullCategory> full;
  int count(OpmlImportEntry::Outcome outcome) const;
};

// Subscribes the feeds of an OPML list as the feed dialog would: each URL goes
// through the common feed check, which downloads it and detects its type and
// title (several at a time, each with the dialog's time limit), then the
// feeds are added in document order to their categories (created when
// missing); a feed its category already holds (FeedExists) is skipped.
// feeds.fdb is read and written on a worker thread, once per import: before
// the checks (feeds past their category's room are refused then, unfetched)
// and, unless something else saved it meanwhile, the same document takes
// every feed and is saved once at the end.
// start() returns at once and finished() follows once, from the event loop.
class OpmlImporter : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTimeoutMs = 6000;
  static constexpr int kDefaultConcurrency = 8;

  OpmlImporter(const AppPaths& paths, UserMessages& messages, QObject* parent = nullptr);
  ~OpmlImporter() override;

  // The program's check queue; none: the import makes its own, with
  // kDefaultConcurrency downloads at once unless told otherwise.
  void setCheckQueue(CheckQueue* queue) { queue_ = queue; }
  void setConcurrency(int downloads) { concurrency_ = std::max(1, downloads); }
  // Where the user names and passwords of the list's addresses go; without
  // one they stay out of the feeds stored as well (their feeds then ask).
  void setCredentials(FeedCredentials* credentials) { credentials_ = credentials; }
  void setTimeoutMs(int milliseconds) { timeoutMs_ = milliseconds; }
  // The connectivity test; empty means util::IsConnected.
  void setConnectivityTest(std::function<bool()> test) { isConnected_ = std::move(test); }

  // Starts an import; false (nothing started) while one runs. Its report
  // fails, changing nothing, when feeds.fdb is unusable, the machine is
  // offline or the import was cancelled while the feeds were being checked;
  // otherwise every feed has its entry in the report.
  bool start(const OpmlOutline& outline);
  // start(), waited for in a local event loop: for the command line and tests.
  Result<OpmlImportReport> Import(const OpmlOutline& outline);

  // Stops an import in progress: the running checks are aborted, nothing is
  // added, and finished() follows with the cancellation.
  void cancel();
  bool cancelled() const { return cancelled_; }
  bool isRunning() const { return running_; }

 signals:
  // checked of total feeds are done (checked, refused or found unreachable).
  void progress(int checked, int total);
  void finished(const tidewell::Result<tidewell::OpmlImportReport>& report);

 private:
  struct Check {
    QString category;  // cleaned, as stored
    OpmlFeed feed;
    bool done = false;
    int type = -1;
    QString title;
    QString reason;
  };

  struct Database;
  struct Prepared;
  struct Step;
  struct Stored {
    Result<OpmlImportReport> report = Result<OpmlImportReport>(OpmlImportReport{});
    QStringList forget;  // feed ids whose kept credentials go again
  };
  // On the worker: the steps' feeds into the database, saved once.
  static Stored store(Database& database, std::vector<Step>& steps);

  void begin();
  void prepared(const std::shared_ptr<Database>& database, const Prepared& result);
  void onChecked(size_t index, const FeedCheckResult& result);
  CheckQueue& queue();
  // Every check is done: the feeds are added and the report goes out.
  void complete();
  void subscribe();
  void finish(const Result<OpmlImportReport>& report);

  AppPaths paths_;
  UserMessages& messages_;
  FeedCredentials* credentials_ = nullptr;
  CheckQueue* queue_ = nullptr;
  std::unique_ptr<CheckQueue> ownQueue_;
  int concurrency_ = kDefaultConcurrency;
  int timeoutMs_ = kTimeoutMs;
  std::function<bool()> isConnected_;
  OpmlOutline outline_;
  std::vector<Check> checks_;
  std::vector<CheckQueue::Ticket> tickets_;  // every check asked for
  int outstanding_ = 0;                      // of them still out
  int checked_ = 0;
  bool running_ = false;
  bool cancelled_ = false;
  std::shared_ptr<Database> database_;  // loaded before the checks
};

}  // namespace tidewell
