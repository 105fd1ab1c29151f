#include "feeds/FeedDiscovery.h"

#include "feeds/HtmlElements.h"

#include <QSet>
#include <QTimer>

namespace tidewell {

namespace {

bool isFeedType(const QString& type) {
  static const QStringList types{QStringLiteral("application/rss+xml"), QStringLiteral("application/atom+xml"),
                                 QStringLiteral("application/rdf+xml"), QStringLiteral("application/x-rss+xml")};
  return types.contains(type.toLower());
}

}  // namespace

const QStringList& FeedDiscovery::usualPaths() {
  static const QStringList paths{QStringLiteral("/feed"), QStringLiteral("/rss"), QStringLiteral("/atom.xml"),
                                 QStringLiteral("/feed.xml"), QStringLiteral("/index.xml")};
  return paths;
}

QList<QUrl> FeedDiscovery::alternateLinks(const QByteArray& html, const QUrl& page) {
  QList<QUrl> links;
  QSet<QString> seen;
  HtmlElements::forEach(html, page, [&](const GumboElement& element, const QUrl& base) {
    if (element.tag != GUMBO_TAG_LINK) return;
    if (!HtmlElements::hasWord(HtmlElements::attribute(element, "rel"), QStringLiteral("alternate")) ||
        !isFeedType(HtmlElements::attribute(element, "type"))) {
      return;
    }
    const QString href = HtmlElements::attribute(element, "href");
    if (href.isEmpty()) return;
    const QUrl resolved = base.resolved(QUrl(href));
    if (!HtmlElements::isWeb(resolved) || seen.contains(resolved.toString())) return;
    seen.insert(resolved.toString());
    links.append(resolved);
  });
  return links;
}

bool FeedDiscovery::looksLikeHtml(const QByteArray& body) {
  const QByteArray head = body.left(2048).toLower();
  return head.contains("<html") || head.contains("<!doctype html") || head.contains("<head") || head.contains("<body");
}

FeedDiscovery::FeedDiscovery(CheckQueue& queue, int timeoutMs, QObject* parent)
    : QObject(parent), check_(queue, CheckQueue::Priority::Interactive), timeoutMs_(timeoutMs) {
  connect(&check_, &FeedCheck::finished, this, &FeedDiscovery::onChecked);
}

FeedDiscovery::FeedDiscovery(QNetworkAccessManager* manager, int timeoutMs, QObject* parent)
    : QObject(parent), check_(manager, {}), timeoutMs_(timeoutMs) {
  connect(&check_, &FeedCheck::finished, this, &FeedDiscovery::onChecked);
}

bool FeedDiscovery::start(const QByteArray& html, const QUrl& page) {
  if (running_) return false;
  running_ = true;
  aborted_ = false;
  found_.clear();
  candidates_ = alternateLinks(html, page);
  next_ = 0;
  site_ = QUrl();
  if (HtmlElements::isWeb(page)) {
    site_ = page;
    site_.setPath(QString());
    site_.setQuery(QString());
    site_.setFragment(QString());
  }
  // From the event loop, so that finished() always comes after start() returned.
  QTimer::singleShot(0, this, &FeedDiscovery::checkNext);
  return true;
}

void FeedDiscovery::abort() {
  if (!running_) return;
  aborted_ = true;
  // A running check reports as aborted, which ends the search.
  check_.abort();
}

void FeedDiscovery::checkNext() {
  if (aborted_) {
    finish();
    return;
  }
  if (next_ >= candidates_.size() && found_.isEmpty() && !site_.isEmpty()) {
    for (const QString& path : usualPaths()) {
      QUrl candidate = site_;
      candidate.setPath(path);
      candidates_.append(candidate);
    }
    site_ = QUrl();
  }
  if (next_ >= candidates_.size()) {
    finish();
    return;
  }
  FeedCheckRequest request;
  request.stage = CheckStage::Detect;
  request.url = candidates_.at(next_++).toString();
  request.timeoutMs = timeoutMs_;
  // The page's own answer proved the connection; the candidates need no test of their own.
  request.testConnectivity = false;
  check_.start(request);
}

void FeedDiscovery::onChecked(const FeedCheckResult& result) {
  const DownloadResult& answer = result.download;
  if (result.outcome == CheckOutcome::Detected && answer.completed() && answer.httpStatus < 400 &&
      result.detection.type >= 0) {
    DiscoveredFeed feed;
    feed.url = candidates_.at(next_ - 1).toString();
    feed.type = result.detection.type;
    if (result.detection.hasTitle && !result.detection.title.trimmed().isEmpty()) {
      feed.title = result.detection.title.trimmed();
    }
    found_.append(feed);
  }
  // The next check starts from the event loop: this one is still unwinding.
  QTimer::singleShot(0, this, &FeedDiscovery::checkNext);
}

void FeedDiscovery::finish() {
  running_ = false;
  emit finished(found_);
}

}  // namespace tidewell
