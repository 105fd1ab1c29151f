/*
 * Queues icon requests per feed and runs at most kParallel FeedIconFetch objects at once, each
 * writing to the feed's icon path from AppPaths. request() filters and queues, pump() starts
 * fetches while there is room, and each fetch's finished() releases that fetch, emits fetched()
 * and pumps again.
 */
#include "feeds/FeedIcons.h"

#include <QFileInfo>

namespace tidewell {

FeedIcons::FeedIcons(AppPaths paths, QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent), paths_(std::move(paths)), manager_(manager) {}

FeedIcons::~FeedIcons() = default;

// The id becomes part of a file path through feedIcon(), so ids that would not be a single file
// name (empty, with a separator or a NUL, "." or "..") are refused.
bool FeedIcons::usableId(const QString& feedId) {
  return !feedId.isEmpty() && !feedId.contains(QLatin1Char('/')) && !feedId.contains(QLatin1Char('\\')) &&
         !feedId.contains(QChar()) && feedId != QLatin1String(".") && feedId != QLatin1String("..");
}

QString FeedIcons::iconPath(const QString& feedId) const { return paths_.feedIcon(feedId); }

QString FeedIcons::storedIcon(const AppPaths& paths, const QString& feedId) {
  if (!usableId(feedId)) return {};
  const QString path = paths.feedIcon(feedId);
  // Only an existing regular file counts as a stored icon.
  return QFileInfo(path).isFile() ? path : QString();
}

bool FeedIcons::hasIcon(const QString& feedId) const { return !storedIcon(paths_, feedId).isEmpty(); }

bool FeedIcons::request(const QString& feedId, const QString& feedUrl, const FeedIconHints& hints) {
  // Each id is tried at most once per object, even when its fetch failed, and an id whose icon
  // already exists is skipped.
  if (!usableId(feedId) || tried_.contains(feedId) || hasIcon(feedId)) return false;
  // The allowed_ filter is consulted last; a refusal does not mark the id as tried, so a later
  // request can still go through.
  if (allowed_ && !allowed_(feedId)) return false;
  tried_.insert(feedId);
  queue_.append({feedId, FeedIconRequest{feedUrl, hints, iconPath(feedId), timeoutMs_}});
  pump();
  return true;
}

void FeedIcons::pump() {
  while (!queue_.isEmpty() && static_cast<int>(running_.size()) < kParallel) {
    const QPair<QString, FeedIconRequest> next = queue_.takeFirst();
    const QString id = next.first;
    // running_ owns every fetch; the raw pointer is captured to find it again when it finishes.
    auto fetch = std::make_unique<FeedIconFetch>(manager_);
    FeedIconFetch* raw = fetch.get();
    connect(raw, &FeedIconFetch::finished, this, [this, raw, id](const FeedIconResult& result) {
      // The fetch is released once its signal has returned.
      for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->get() != raw) continue;
        // The fetch is released and deleted later rather than destroyed here, since this code runs
        // inside that fetch's own signal.
        it->release()->deleteLater();
        running_.erase(it);
        break;
      }
      emit fetched(id, result);
      // Removing the fetch first frees a slot, so pump() can start the next queued request.
      pump();
    });
    running_.push_back(std::move(fetch));
    // The fetch is started only after it is in running_, so its finished() can always find it.
    raw->start(next.second);
  }
}

}  // namespace tidewell
