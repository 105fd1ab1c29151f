/*
 * Brackets one feed download with two free functions. CheckDownloadOptions() builds the request,
 * adding conditional validators read from the item store. CompleteFeedCheck() classifies the
 * download's answer, then either detects the feed type (Detect stage) or parses the items and
 * merges them into the store (Merge stage). Each path records its CheckOutcome in the result.
 */
#include "feeds/FeedCheckResult.h"

#include "core/Utilities.h"
#include "feeds/FeedFetch.h"

namespace tidewell {

namespace {

// The caller only passes a real fault; None maps to NoNewItems so that every enum value yields an
// outcome.
CheckOutcome outcomeOfFault(StoreFault fault) {
  switch (fault) {
    case StoreFault::Locked: return CheckOutcome::StoreLocked;
    case StoreFault::Damaged: return CheckOutcome::StoreDamaged;
    case StoreFault::SaveFailed: return CheckOutcome::SaveFailed;
    case StoreFault::None: break;
  }
  return CheckOutcome::NoNewItems;
}

}  // namespace

DownloadOptions CheckDownloadOptions(const FeedCheckRequest& request) {
  DownloadOptions options;
  options.url = QUrl::fromUserInput(request.url);
  options.timeoutMs = request.timeoutMs;
  // Only a conditional Merge check reads the store; any other check gets just the address and
  // timeout.
  if (!request.conditional || request.stage != CheckStage::Merge) return options;
  // A store without a latest id has lost its items' history: fetch it whole.
  const ItemStore store(request.storePath);
  const CacheValidators validators = store.ReadCacheValidators();
  // Validators are sent only when at least one of ETag or Last-Modified is stored and the latest
  // id is not blank.
  if ((!validators.etag.isEmpty() || !validators.lastModified.isEmpty()) && !util::IsBlank(store.ReadLatestId())) {
    options.ifNoneMatch = validators.etag;
    options.ifModifiedSince = validators.lastModified;
  }
  return options;
}

FeedCheckResult CompleteFeedCheck(const FeedCheckRequest& request, DownloadResult download, const QDateTime& now) {
  FeedCheckResult result;
  result.format = request.type == FeedType::ATOM ? FeedFormat::Atom : FeedFormat::Rss;
  result.download = std::move(download);
  const DownloadResult& answer = result.download;
  switch (answer.error) {
    // These return with only format, download and outcome set; nothing is parsed and the store is
    // not touched.
    case DownloadError::Timeout: result.outcome = CheckOutcome::Timeout; return result;
    case DownloadError::Aborted: result.outcome = CheckOutcome::Aborted; return result;
    case DownloadError::TooLarge:
    case DownloadError::Tls:
    case DownloadError::HttpStatus:
    case DownloadError::Rejected:
    case DownloadError::Redirect: result.outcome = CheckOutcome::DownloadFailed; return result;
    // What arrived before a connection broke goes on to the parser; a
    // connection refused or reset before anything came is said as such.
    case DownloadError::Network:
      // Only a Merge check with an empty body fails here; a Detect check, or any check with a
      // partial body, goes on to be read.
      if (answer.body.isEmpty() && request.stage == CheckStage::Merge) {
        result.outcome = CheckOutcome::DownloadFailed;
        return result;
      }
      break;
    case DownloadError::None: break;
  }
  // An error page is no feed: the answer says what went wrong. (A detection
  // explains both in the feed dialog's own words.)
  if (answer.httpStatus >= 400 && request.stage == CheckStage::Merge) {
    result.download.error = DownloadError::HttpStatus;
    result.download.errorMessage = httpStatusText(answer.httpStatus, answer.httpReason);
    result.outcome = CheckOutcome::DownloadFailed;
    return result;
  }
  // The answer's final address is preferred; the request's trimmed address is used only when none
  // came back.
  result.base = answer.finalUrl.isEmpty() ? QUrl::fromUserInput(request.url.trimmed()) : answer.finalUrl;
  if (request.stage == CheckStage::Detect) {
    result.detection = DetectFeedType(answer.body, answer.charset, result.base);
    result.icon = result.detection.icon;
    // Detection writes the debug copy except for an XML error; a Merge check always writes it,
    // even for a not-modified answer.
    if (result.detection.failure != DetectFailure::InvalidXml) WriteDebugXml(request.debugXmlPath, answer.body);
    result.outcome = result.detection.ok() ? CheckOutcome::Detected : CheckOutcome::NotAFeed;
    return result;
  }
  WriteDebugXml(request.debugXmlPath, answer.body);
  if (answer.notModified()) {
    result.outcome = CheckOutcome::NotModified;
    return result;
  }
  const ParseResult parsed = ParseFeedItems(feedTypeCode(request.type), answer.body, answer.charset, result.base);
  result.parseFailure = parsed.failure;
  result.icon = parsed.icon;
  if (!parsed.ok()) {
    result.outcome = CheckOutcome::ParseFailed;
    return result;
  }
  result.parsedCount = parsed.count();
  result.outcome = CheckOutcome::NoNewItems;
  // Parsed but empty: the outcome stays NoNewItems and the store is never opened.
  if (parsed.items.empty()) return result;

  // Validators are kept only from a whole, readable answer.
  const CacheValidators validators{answer.etag, answer.lastModified};
  // Validators are stored only from a 200 answer that carried at least one of them; otherwise the
  // merge is given none.
  const bool keepValidators = request.conditional && answer.httpStatus == 200 &&
                              (!validators.etag.isEmpty() || !validators.lastModified.isEmpty());
  ItemStore store(request.storePath, request.retention);
  store.setLockWaitMs(request.lockWaitMs);
  store.setRuleHook(request.rules);
  result.merge = store.MergeNewItems(parsed.items, keepValidators ? &validators : nullptr, now);
  // A store fault overrides the count; with no fault and zero added, the outcome stays NoNewItems.
  if (result.merge.fault != StoreFault::None) {
    result.outcome = outcomeOfFault(result.merge.fault);
  } else if (result.merge.added > 0) {
    result.outcome = CheckOutcome::NewItems;
  }
  return result;
}

}  // namespace tidewell
