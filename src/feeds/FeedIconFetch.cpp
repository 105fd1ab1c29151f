/*
 * Runs one icon search as a chain of downloads on a single FeedDownloader. next() chooses the next
 * address, and each finished() lands in onDownloaded(), which dispatches on step_ to onPage() or
 * onPicture(); both call next() again unless the search is over. candidates_ is the queue of
 * picture addresses, tried_ keeps any address from being queued twice, failures_ holds one text
 * per failed download for the final reason, and running_ turns away a second start() and late
 * signals.
 */
#include "feeds/FeedIconFetch.h"

#include "feeds/FeedIconImage.h"
#include "feeds/FeedIconSources.h"
#include "feeds/HtmlElements.h"

#include <QTimer>

namespace tidewell {

namespace {

// Only a complete answer with a 2xx status counts; a 404 or 500 becomes a failure entry.
bool answeredOk(const DownloadResult& result) {
  return result.completed() && result.httpStatus >= 200 && result.httpStatus < 300;
}

// With a page limit of 2 << 20 bytes, the text reads "more than 2048 KiB".
QString failureOf(const DownloadResult& result, qint64 maxBytes) {
  // The downloader's own text speaks of a feed's limit.
  if (result.error == DownloadError::TooLarge) return QStringLiteral("more than %1 KiB").arg(maxBytes / 1024);
  // Other download failures keep the downloader's message, and a completed answer with a bad
  // status gives e.g. "HTTP 404".
  if (!result.completed()) return result.errorMessage;
  return QStringLiteral("HTTP %1").arg(result.httpStatus);
}

}  // namespace

FeedIconFetch::FeedIconFetch(QNetworkAccessManager* manager, QObject* parent) : QObject(parent), downloader_(manager) {
  connect(&downloader_, &FeedDownloader::finished, this, &FeedIconFetch::onDownloaded);
}

bool FeedIconFetch::start(const FeedIconRequest& request) {
  if (running_) return false;
  running_ = true;
  request_ = request;
  // Every piece of per-search state is reset, so the previous search's page, candidates or
  // failures cannot leak into this one.
  page_ = QUrl();
  pageDone_ = false;
  faviconsAdded_ = false;
  candidates_.clear();
  tried_.clear();
  failures_.clear();
  const QUrl feed(request.feedUrl);
  if (!HtmlElements::isWeb(feed)) {
    // finished() never fires inside start().
    QTimer::singleShot(0, this, [this] {
      finish({false, {}, QStringLiteral("the feed's address is not a web address")});
    });
    return true;
  }
  // The feed's own picture is queued first, so it is tried before anything the page names; an
  // empty hint is ignored by addCandidate().
  addCandidate(request.hints.image);
  // Without a site hint, the page asked is the "/" page of the feed's host.
  page_ = request.hints.site.isEmpty() ? FeedIconSources::siteRoot(feed) : request.hints.site;
  // There is always a page to ask: finished() follows a download.
  next();
  return true;
}

void FeedIconFetch::abort() {
  if (!running_) return;
  // The downloader's finished() with DownloadError::Aborted then ends the whole search through
  // onDownloaded().
  downloader_.abort();
}

void FeedIconFetch::download(Step step, const QUrl& url, qint64 maxBytes) {
  // These are remembered so the answer's handler knows what was asked and can name the address and
  // the limit in a failure text.
  step_ = step;
  current_ = url;
  maxBytes_ = maxBytes;
  DownloadOptions options;
  options.url = url;
  options.timeoutMs = request_.timeoutMs;
  options.maxBodyBytes = maxBytes;
  options.maxRedirects = kMaxRedirects;
  downloader_.start(options);
}

void FeedIconFetch::onDownloaded(const DownloadResult& result) {
  // A signal that arrives after finish() is ignored.
  if (!running_) return;
  if (result.error == DownloadError::Aborted) {
    finish({false, {}, QStringLiteral("cancelled")});
    return;
  }
  switch (step_) {
    case Step::Page: onPage(result); break;
    case Step::Picture: onPicture(result); break;
  }
}

void FeedIconFetch::onPage(const DownloadResult& result) {
  // Set whatever the outcome, so the page is asked only once; a failed page still leaves the
  // favicons to try.
  pageDone_ = true;
  if (!answeredOk(result)) {
    failures_ << current_.toString() + QStringLiteral(" (") + failureOf(result, maxBytes_) + QLatin1Char(')');
  } else {
    // The page's icons resolve against the address reached after redirects, else the page asked
    // for; addCandidate() drops those already queued or tried.
    for (const QUrl& url : FeedIconSources::fromPage(result.body, result.finalUrl.isEmpty() ? page_ : result.finalUrl))
      addCandidate(url);
  }
  next();
}

void FeedIconFetch::onPicture(const DownloadResult& result) {
  QString why;
  if (!answeredOk(result)) {
    why = failureOf(result, maxBytes_);
  } else {
    // The first picture that decodes, is normalised and is saved to iconPath finishes the search
    // with its address.
    const FeedIconImage::Decoded decoded = FeedIconImage::decode(result.body);
    if (!decoded.ok()) {
      why = decoded.error;
    } else if (!FeedIconImage::save(FeedIconImage::normalise(decoded.image), request_.iconPath)) {
      why = QStringLiteral("the icon could not be saved to ") + request_.iconPath;
    } else {
      finish({true, current_, {}});
      return;
    }
  }
  // Each failure is recorded as "address (why)", and the search moves on.
  failures_ << current_.toString() + QStringLiteral(" (") + why + QLatin1Char(')');
  next();
}

void FeedIconFetch::addCandidate(const QUrl& url) {
  // Addresses are compared as strings, so a picture named both by the hint and by the page is
  // downloaded once.
  if (url.isEmpty() || tried_.contains(url.toString())) return;
  tried_.insert(url.toString());
  candidates_.append(url);
}

// Order: queued pictures first, then the page once, then the favicons once, then failure. For
// example, a hint picture answering 404 leads to the page, then its icons, then /favicon.ico of
// the page's host and of the feed's host, which collapse into one when the hosts are the same.
void FeedIconFetch::next() {
  if (!candidates_.isEmpty()) {
    download(Step::Picture, candidates_.takeFirst(), FeedIconImage::kMaxBytes);
    return;
  }
  if (!pageDone_ && !page_.isEmpty()) {
    download(Step::Page, page_, kMaxPageBytes);
    return;
  }
  if (!faviconsAdded_) {
    faviconsAdded_ = true;
    addCandidate(FeedIconSources::favicon(page_));
    addCandidate(FeedIconSources::favicon(QUrl(request_.feedUrl)));
    // This recursion happens at most once, because faviconsAdded_ is already set.
    if (!candidates_.isEmpty()) {
      next();
      return;
    }
  }
  // The reason joins every failure, e.g. "no icon found: <address> (HTTP 404); <address> (more
  // than 2048 KiB)".
  finish({false, {}, QStringLiteral("no icon found: ") + failures_.join(QStringLiteral("; "))});
}

void FeedIconFetch::finish(FeedIconResult result) {
  // running_ is cleared before the emit, so a slot may call start() again from within finished().
  running_ = false;
  emit finished(result);
}

}  // namespace tidewell
