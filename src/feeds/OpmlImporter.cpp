#include "feeds/OpmlImporter.h"

#include "core/DeferredMessages.h"
#include "core/UserMessages.h"
#include "core/Utilities.h"
#include "feeddb/FeedBatch.h"
#include "feeds/FeedCredentials.h"
#include "feeds/FeedValidation.h"
#include "feeds/ItemTitle.h"
#include "feeds/LinkPolicy.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace tidewell {

namespace {

ErrorInfo failure(const QString& description) { return {1, QStringLiteral("ImportOpml"), description}; }

QString fullReason() {
  return QStringLiteral("The category is full: it holds no more than %1 feeds.").arg(FeedsDocument::kMaxChildren);
}

}  // namespace

// feeds.fdb as the worker reads and changes it; what it would tell the user
// waits for the window's thread.
struct OpmlImporter::Database {
  explicit Database(const QString& path) : batch(path, messages) {}
  DeferredMessages messages;
  FeedBatch batch;
};

struct OpmlImporter::Prepared {
  bool loaded = false;
  std::vector<size_t> full;  // checks past their category's room
};

// One feed (or an empty category) of the list as the worker subscribes it.
struct OpmlImporter::Step {
  QString category;
  bool emptyCategory = false;
  OpmlImportEntry entry;
  int type = -1;  // < 0: refused before, entry.reason says why
  QString id;
  bool credentialsKept = false;
};

int OpmlImportReport::count(OpmlImportEntry::Outcome outcome) const {
  return static_cast<int>(
      std::count_if(entries.begin(), entries.end(), [&](const OpmlImportEntry& e) { return e.outcome == outcome; }));
}

OpmlImporter::OpmlImporter(const AppPaths& paths, UserMessages& messages, QObject* parent)
    : QObject(parent), paths_(paths), messages_(messages) {}

OpmlImporter::~OpmlImporter() = default;

bool OpmlImporter::start(const OpmlOutline& outline) {
  if (running_) return false;
  running_ = true;
  cancelled_ = false;
  outline_ = outline;
  // From the event loop, so that finished() always comes after start() returned.
  QTimer::singleShot(0, this, &OpmlImporter::begin);
  return true;
}

Result<OpmlImportReport> OpmlImporter::Import(const OpmlOutline& outline) {
  std::optional<Result<OpmlImportReport>> report;
  QEventLoop loop;
  const auto connection = connect(this, &OpmlImporter::finished, &loop, [&](const Result<OpmlImportReport>& finished) {
    report = finished;
    loop.quit();
  });
  if (start(outline)) loop.exec();
  disconnect(connection);
  if (!report) return Result<OpmlImportReport>::failure(failure(QStringLiteral("An import is already running.")));
  return *std::move(report);
}

void OpmlImporter::cancel() {
  if (!running_) return;
  cancelled_ = true;
  // Aborted checks report through finished(), the last of them completing the import.
  for (CheckQueue::Ticket ticket : std::vector<CheckQueue::Ticket>(tickets_)) queue().abort(ticket);
}

CheckQueue& OpmlImporter::queue() {
  if (queue_ != nullptr) return *queue_;
  if (!ownQueue_) {
    ownQueue_ = std::make_unique<CheckQueue>();
    ownQueue_->setConcurrency(concurrency_);
  }
  return *ownQueue_;
}

void OpmlImporter::begin() {
  if (cancelled_) {
    complete();
    return;
  }
  checks_.clear();
  for (const OpmlCategory& category : outline_.categories) {
    // Names from a list are shown and printed: cleaned of controls as a title is.
    const QString categoryName = ItemTitle::plain(category.name);
    for (const OpmlFeed& feed : category.feeds) {
      Check check;
      check.category = categoryName;
      check.feed = feed;
      // Only web addresses are fetched: a list from elsewhere must not make
      // the program read local files or other schemes.
      if (!LinkPolicy::feedAddress(feed.url)) {
        check.done = true;
        check.reason = QStringLiteral("Only http and https addresses can be subscribed.");
      }
      checks_.push_back(std::move(check));
    }
  }
  // The database is read once, away from the window: what each category can
  // still take is known before anything is fetched.
  std::vector<std::pair<QString, QString>> wanted;  // category, address; empty for a refused feed
  wanted.reserve(checks_.size());
  for (const Check& check : checks_) {
    wanted.emplace_back(check.done ? QString() : check.category,
                        check.done ? QString() : FeedCredentials::withoutCredentials(check.feed.url));
  }
  auto database = std::make_shared<Database>(paths_.feedsDb());
  auto plan = std::make_shared<Prepared>();
  queue().runOnStore(
      paths_.feedsDb(), this,
      [database, wanted = std::move(wanted), plan] {
        Prepared& result = *plan;
        result.loaded = database->batch.load();
        if (result.loaded) {
          QHash<QString, int> room;  // by lower-case category name
          for (size_t index = 0; index < wanted.size(); ++index) {
            const auto& [category, url] = wanted[index];
            if (category.isEmpty()) continue;
            const QString key = category.toLower();
            auto left = room.find(key);
            if (left == room.end()) left = room.insert(key, database->batch.room(category));
            // An address the category holds already is a duplicate, taking no room.
            if (database->batch.hasUrl(category, url)) continue;
            if (*left > 0) {
              --*left;
            } else {
              result.full.push_back(index);
            }
          }
        }
      },
      [this, database, plan] { prepared(database, *plan); });
}

void OpmlImporter::prepared(const std::shared_ptr<Database>& database, const Prepared& result) {
  database->messages.replayTo(messages_);
  if (cancelled_) {
    complete();
    return;
  }
  if (!result.loaded) {
    finish(Result<OpmlImportReport>::failure(failure(QStringLiteral("The feed database could not be read."))));
    return;
  }
  const bool connected = isConnected_ ? isConnected_() : util::IsConnected();
  if (!connected) {
    finish(Result<OpmlImportReport>::failure(
        failure(QStringLiteral("Application failed to access Internet connection on this machine; nothing was "
                               "imported."))));
    return;
  }
  database_ = database;
  for (size_t index : result.full) {
    checks_[index].done = true;
    checks_[index].reason = fullReason();
  }
  checked_ = static_cast<int>(std::count_if(checks_.begin(), checks_.end(), [](const Check& c) { return c.done; }));
  emit progress(checked_, static_cast<int>(checks_.size()));
  tickets_.clear();
  outstanding_ = 0;
  for (size_t index = 0; index < checks_.size(); ++index) {
    if (checks_[index].done) continue;
    FeedCheckRequest request;
    request.stage = CheckStage::Detect;
    request.url = checks_[index].feed.url;
    request.timeoutMs = timeoutMs_;
    // The connection was tested once for the whole list.
    request.testConnectivity = false;
    tickets_.push_back(queue().submit(request, CheckQueue::Priority::Interactive, this,
                                      [this, index](const FeedCheckResult& result) { onChecked(index, result); }));
    ++outstanding_;
  }
  if (outstanding_ == 0) complete();
}

void OpmlImporter::onChecked(size_t index, const FeedCheckResult& result) {
  Check& target = checks_[index];
  target.done = true;
  const DownloadResult& answer = result.download;
  if (result.outcome == CheckOutcome::Timeout) {
    target.reason = QString::fromLatin1(kCheckFeedTimeoutText);
  } else if (!answer.completed() && (answer.error != DownloadError::Network || answer.body.isEmpty())) {
    target.reason = answer.errorMessage;
  } else if (result.detection.failure == DetectFailure::InvalidXml) {
    // With the dialog's explanation of what the answer was instead.
    target.reason = QString::fromLatin1(kCheckFeedInvalidText) + QLatin1Char(' ') +
                    InvalidFeedReason(QUrl(target.feed.url), answer, result.detection.xmlError);
  } else if (result.detection.failure == DetectFailure::NotSupported) {
    target.reason = QString::fromLatin1(kCheckFeedUnsupportedText);
  } else {
    target.type = result.detection.type;
    if (result.detection.hasTitle) target.title = result.detection.title.trimmed();
  }
  ++checked_;
  const bool last = --outstanding_ == 0;
  // Last, and nothing of this check's touched after it: a window-modal
  // progress window runs events while it shows the count, and other checks
  // may end (and the import with them) inside this call.
  emit progress(checked_, static_cast<int>(checks_.size()));
  if (last && running_) complete();
}

void OpmlImporter::complete() {
  if (cancelled_) {
    finish(
        Result<OpmlImportReport>::failure(failure(QStringLiteral("The import was cancelled; nothing was imported."))));
    return;
  }
  subscribe();
}

void OpmlImporter::finish(const Result<OpmlImportReport>& report) {
  running_ = false;
  checks_.clear();
  tickets_.clear();
  database_.reset();
  emit finished(report);
}

void OpmlImporter::subscribe() {
  // What each feed becomes is settled here; the keyring is the window's
  // thread's, so credentials are kept before the worker stores the feeds.
  std::vector<Step> steps;
  steps.reserve(checks_.size() + outline_.categories.size());
  size_t index = 0;
  for (const OpmlCategory& category : outline_.categories) {
    // An empty folder still becomes a category, so a list exported from an
    // empty category comes back whole.
    if (category.feeds.empty()) {
      Step step;
      step.category = ItemTitle::plain(category.name);
      step.emptyCategory = true;
      steps.push_back(std::move(step));
    }
    for (size_t i = 0; i < category.feeds.size(); ++i, ++index) {
      const Check& check = checks_[index];
      Step step;
      step.category = check.category;
      OpmlImportEntry& entry = step.entry;
      entry.category = check.category;
      // Shown and stored without the user name and password it may carry.
      entry.url = FeedCredentials::withoutCredentials(check.feed.url);
      entry.name = ItemTitle::plain(check.title.isEmpty() ? check.feed.title : check.title);
      if (entry.name.isEmpty()) entry.name = entry.url;
      entry.reason = check.reason;
      step.type = check.type;
      if (step.type >= 0) {
        step.id = util::NewFeedID();
        // A list's "user:password@" goes to the keyring, never into feeds.fdb.
        if (FeedCredentials::hasCredentials(check.feed.url)) {
          step.credentialsKept = credentials_ && credentials_->keep(step.id, check.feed.url);
          if (!step.credentialsKept) {
            step.type = -1;
            entry.reason = QStringLiteral("The feed's user name and password could not be kept.");
          }
        }
      }
      steps.push_back(std::move(step));
    }
  }
  std::shared_ptr<Database> database = database_ ? database_ : std::make_shared<Database>(paths_.feedsDb());
  auto stored = std::make_shared<Stored>();
  queue().runOnStore(
      paths_.feedsDb(), this,
      [database, steps = std::move(steps), stored]() mutable { *stored = store(*database, steps); },
      [this, database, stored] {
        database->messages.replayTo(messages_);
        // Credentials kept for a feed that was not stored go again.
        if (credentials_) {
          for (const QString& id : stored->forget) credentials_->forget(id);
        }
        finish(stored->report);
      });
}

OpmlImporter::Stored OpmlImporter::store(Database& database, std::vector<Step>& steps) {
  FeedBatch& batch = database.batch;
  Stored stored;
  // The document read before the checks serves unless something else saved the file meanwhile.
  if (!batch.unchangedOnDisk() && !batch.load()) {
    stored.report = Result<OpmlImportReport>::failure(failure(QStringLiteral("The feed database could not be read.")));
    for (const Step& step : steps) {
      if (step.credentialsKept) stored.forget << step.id;
    }
    return stored;
  }
  OpmlImportReport report;
  QHash<QString, int> fullCounts;  // by category as first named
  std::vector<size_t> added;       // entries stored, once the file is saved
  for (Step& step : steps) {
    if (step.emptyCategory) {
      (void)batch.ensureCategory(step.category);
      continue;
    }
    OpmlImportEntry& entry = step.entry;
    if (step.type >= 0) {
      FeedRecord record;
      record.category = step.category;
      record.name = entry.name;
      record.url = entry.url;
      record.type = feedTypeFromCode(static_cast<qint16>(step.type));
      record.id = step.id;
      entry.reason.clear();
      if (!batch.ensureCategory(step.category)) {
        entry.reason = QStringLiteral("Application failed to create specified Category.");
      } else if (batch.exists(record)) {
        entry.outcome = OpmlImportEntry::Outcome::Duplicate;
      } else if (batch.room(step.category) <= 0) {
        entry.reason = fullReason();
      } else if (batch.add(record)) {
        entry.outcome = OpmlImportEntry::Outcome::Added;
        entry.feedId = record.id;
        added.push_back(report.entries.size());
      } else {
        entry.reason = QStringLiteral("The feed database refused the feed.");
      }
    }
    if (entry.reason == fullReason()) {
      auto counted = std::find_if(report.full.begin(), report.full.end(), [&](const OpmlFullCategory& full) {
        return full.category.compare(entry.category, Qt::CaseInsensitive) == 0;
      });
      if (counted == report.full.end()) counted = report.full.insert(report.full.end(), {entry.category, 0});
      ++counted->refused;
    }
    if (step.credentialsKept && entry.outcome != OpmlImportEntry::Outcome::Added) stored.forget << step.id;
    report.entries.push_back(std::move(entry));
  }
  if (!batch.save()) {
    // Nothing of the import is on disk: no feed counts as added.
    for (size_t index : added) {
      OpmlImportEntry& entry = report.entries[index];
      entry.outcome = OpmlImportEntry::Outcome::Refused;
      entry.reason = QStringLiteral("The feed database refused the feed.");
      entry.feedId.clear();
    }
    for (const Step& step : steps) {
      if (step.credentialsKept && !stored.forget.contains(step.id)) stored.forget << step.id;
    }
  }
  stored.report = std::move(report);
  return stored;
}

}  // namespace tidewell
