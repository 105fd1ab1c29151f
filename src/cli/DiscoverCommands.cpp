/*
 * Finds the feeds an http or https address offers. runDiscover runs a FeedCheck in its Detect
 * stage and waits for it in a local QEventLoop. If the downloaded document is itself a feed, that
 * address is the only result; otherwise, when the body looks like HTML, a FeedDiscovery run on the
 * same loop searches the page for feed links. Results are printed one tab-separated line each by
 * line(), with discoveredTypeName turning the numeric type into a word; listCandidates prints the
 * same lines to standard error for a caller that found several feeds.
 */
#include "cli/DiscoverCommands.h"

#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "feeds/FeedCheck.h"
#include "feeds/FeedDiscovery.h"

#include <QEventLoop>

namespace tidewell::cli {

namespace {

QString line(const DiscoveredFeed& feed) { return tabLine({feed.url, feed.title, discoveredTypeName(feed.type)}); }

}  // namespace

// Maps 0, 1 and 2 to rss, atom and podcast; any other value, including negatives, prints as
// "unknown".
QString discoveredTypeName(int type) {
  switch (type) {
    case 0: return QStringLiteral("rss");
    case 1: return QStringLiteral("atom");
    case 2: return QStringLiteral("podcast");
    default: return QStringLiteral("unknown");
  }
}

int listCandidates(const QList<DiscoveredFeed>& feeds) {
  printErr(QStringLiteral("tidewell-cli: the page offers %1 feeds; run add-feed with one of these:").arg(feeds.size()));
  for (const DiscoveredFeed& feed : feeds) printErr(QStringLiteral("  ") + line(feed));
  return -1;
}

int runDiscover(AppContext& context, const QStringList& args) {
  if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) return usageError(QStringLiteral("discover"));
  // fromUserInput turns a bare "example.org" into an http URL, so the scheme test below accepts
  // it; other schemes such as file are refused.
  const QUrl url = QUrl::fromUserInput(args[0].trimmed());
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    printErr(QStringLiteral("tidewell-cli: only http and https addresses are looked at"));
    return kExitFailed;
  }
  FeedCheckRequest request;
  request.stage = CheckStage::Detect;
  request.url = url.toString();
  request.timeoutMs = DownloadOptions().timeoutMs;
  request.testConnectivity = false;
  FeedCheck check(context.checks, CheckQueue::Priority::Interactive);
  FeedCheckResult checked;
  QEventLoop loop;
  QObject::connect(&check, &FeedCheck::finished, &loop, [&](const FeedCheckResult& result) {
    checked = result;
    loop.quit();
  });
  check.start(request);
  // Blocks until the connected lambda has stored the check's result and quit the loop.
  loop.exec();
  const DownloadResult& result = checked.download;
  if (!result.completed() || result.httpStatus >= 400) {
    // An error page is not the site's page: its links say nothing about feeds.
    printErr(QStringLiteral("tidewell-cli: ") +
             (result.errorMessage.isEmpty() ? QStringLiteral("HTTP %1").arg(result.httpStatus) : result.errorMessage));
    return kExitFailed;
  }
  const FeedDetection& detection = checked.detection;
  QList<DiscoveredFeed> feeds;
  // The address itself is a feed only when the check says Detected and a type was found; its title
  // is used only when the detection reports one.
  if (checked.outcome == CheckOutcome::Detected && detection.type >= 0) {
    feeds.append({url.toString(), detection.hasTitle ? detection.title.trimmed() : QString(), detection.type});
  } else if (FeedDiscovery::looksLikeHtml(result.body)) {
    FeedDiscovery discovery(context.checks, request.timeoutMs);
    QObject::connect(&discovery, &FeedDiscovery::finished, &loop, [&](const QList<DiscoveredFeed>& found) {
      feeds = found;
      loop.quit();
    });
    // The page body and the check's base are handed to discovery, which reports its list through
    // finished; the same loop waits again.
    discovery.start(result.body, checked.base);
    loop.exec();
  }
  if (feeds.isEmpty()) {
    printErr(QStringLiteral("tidewell-cli: no feed found at ") + args[0]);
    return kExitFailed;
  }
  for (const DiscoveredFeed& feed : feeds) printOut(line(feed));
  return kExitOk;
}

}  // namespace tidewell::cli
