#include "feeds/OpmlImporter.h"

#include "core/UserMessages.h"
#include "core/Utilities.h"
#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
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

}  // namespace

int OpmlImportReport::count(OpmlImportEntry::Outcome outcome) const {
  return static_cast<int>(
      std::count_if(entries.begin(), entries.end(), [&](const OpmlImportEntry& e) { return e.outcome == outcome; }));
}

OpmlImporter::OpmlImporter(const AppPaths& paths, UserMessages& messages, QObject* parent)
    : QObject(parent), paths_(paths), messages_(messages) {}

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
  QStringList existing;
  if (!mCategories(paths_, messages_).LoadCategories(existing)) {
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
  checks_.clear();
  for (const OpmlCategory& category : outline_.categories) {
    for (const OpmlFeed& feed : category.feeds) {
      Check check;
      check.category = category.name;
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
  finish(subscribe());
}

void OpmlImporter::finish(const Result<OpmlImportReport>& report) {
  running_ = false;
  checks_.clear();
  tickets_.clear();
  emit finished(report);
}

OpmlImportReport OpmlImporter::subscribe() {
  mCategories categories(paths_, messages_);
  OpmlImportReport report;
  mFeeds feeds(paths_, messages_);
  auto ensureCategory = [&](const QString& name) {
    return categories.CategoryExists(name) || categories.AddCategory(name);
  };
  size_t index = 0;
  for (const OpmlCategory& category : outline_.categories) {
    // An empty folder still becomes a category, so a list exported from an
    // empty category comes back whole.
    // Names from a list are shown and printed: cleaned of controls as a title is.
    const QString categoryName = ItemTitle::plain(category.name);
    if (category.feeds.empty()) (void)ensureCategory(categoryName);
    for (size_t i = 0; i < category.feeds.size(); ++i, ++index) {
      const Check& check = checks_[index];
      OpmlImportEntry entry;
      entry.category = categoryName;
      // Shown and stored without the user name and password it may carry.
      entry.url = FeedCredentials::withoutCredentials(check.feed.url);
      entry.name = ItemTitle::plain(check.title.isEmpty() ? check.feed.title : check.title);
      if (entry.name.isEmpty()) entry.name = entry.url;
      if (check.type < 0) {
        entry.reason = check.reason;
        report.entries.push_back(std::move(entry));
        continue;
      }
      if (!ensureCategory(categoryName)) {
        entry.reason = QStringLiteral("Application failed to create specified Category.");
        report.entries.push_back(std::move(entry));
        continue;
      }
      FeedRecord record;
      record.category = categoryName;
      record.name = entry.name;
      record.url = entry.url;
      record.type = feedTypeFromCode(static_cast<qint16>(check.type));
      if (feeds.FeedExists(record)) {
        entry.outcome = OpmlImportEntry::Outcome::Duplicate;
      } else {
        record.id = util::NewFeedID();
        // A list's "user:password@" goes to the keyring, never into feeds.fdb.
        std::optional<QString> kept = entry.url;
        if (FeedCredentials::hasCredentials(check.feed.url)) {
          kept = credentials_ ? credentials_->keep(record.id, check.feed.url) : std::nullopt;
        }
        if (!kept) {
          entry.reason = QStringLiteral("The feed's user name and password could not be kept.");
        } else if (feeds.AddFeed(record)) {
          entry.outcome = OpmlImportEntry::Outcome::Added;
          entry.feedId = record.id;
        } else {
          if (credentials_) credentials_->forget(record.id);
          entry.reason = QStringLiteral("The feed database refused the feed.");
        }
      }
      report.entries.push_back(std::move(entry));
    }
  }
  return report;
}

}  // namespace tidewell
