/*
 * Runs "icons fetch". For each chosen subscribed feed it runs a detection-only check to learn
 * where the icon may be, then fetches the icon into the feed's icon path. It prints one compact
 * JSON line per feed, with the icon URL and path or a reason. Both network steps are waited on
 * with a local event loop, one feed after another, and the fetches share one
 * QNetworkAccessManager. A feed whose id cannot name a file, or whose remote pictures are off, is
 * reported without any network use.
 */
#include "cli/IconCommands.h"

#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "cli/SubscribedFeeds.h"
#include "feeds/FeedCheck.h"
#include "feeds/FeedIconFetch.h"
#include "feeds/FeedIcons.h"
#include "feeds/FeedOptions.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <algorithm>

namespace tidewell::cli {

namespace {

// The same limit, in milliseconds, is used for the check and for the fetch.
constexpr int kTimeoutMs = 10000;

// The feed's own check (a detection: nothing is stored) reads where its
// icon may be found; the fetch goes on from there without the feed.
FeedIconHints checkedHints(AppContext& context, const QString& url) {
  FeedCheckRequest request;
  request.stage = CheckStage::Detect;
  request.url = url;
  request.timeoutMs = kTimeoutMs;
  request.testConnectivity = false;
  // The check runs on the shared check queue at interactive priority.
  FeedCheck check(context.checks, CheckQueue::Priority::Interactive);
  FeedIconHints hints;
  QEventLoop loop;
  QObject::connect(&check, &FeedCheck::finished, &loop, [&](const FeedCheckResult& result) {
    // Only the icon hints are kept from the check's result. The feed's items are ignored.
    hints = result.icon;
    loop.quit();
  });
  check.start(request);
  loop.exec();
  return hints;
}

FeedIconResult fetchIcon(AppContext& context, QNetworkAccessManager& manager, const QString& url, const QString& path) {
  const FeedIconHints hints = checkedHints(context, url);
  FeedIconFetch fetch(&manager);
  FeedIconResult result;
  QEventLoop loop;
  QObject::connect(&fetch, &FeedIconFetch::finished, &loop, [&](const FeedIconResult& ended) {
    result = ended;
    loop.quit();
  });
  // The fetch is given the feed address, the hints from the check, the target file and the
  // timeout.
  fetch.start({url, hints, path, kTimeoutMs});
  loop.exec();
  return result;
}

int runFetch(AppContext& context, const QStringList& ids) {
  const std::optional<std::vector<SubscribedFeed>> feeds = subscribedFeeds(context);
  if (!feeds) return kExitFailed;
  std::vector<SubscribedFeed> chosen;
  for (const QString& id : ids) {
    // Each requested id is looked up among the subscribed feeds. An unknown id stops the command
    // before any fetch, so no line is printed for the other feeds.
    auto found = std::find_if(feeds->begin(), feeds->end(), [&](const SubscribedFeed& feed) { return feed.id == id; });
    if (found == feeds->end()) {
      printErr(QStringLiteral("tidewell-cli: icons: no feed has the id ") + id);
      return kExitFailed;
    }
    chosen.push_back(*found);
  }
  // With no ids given, every subscribed feed is fetched, in the order subscribedFeeds returned
  // them.
  if (ids.isEmpty()) chosen = *feeds;
  QNetworkAccessManager manager;
  // The settings are read once, before the loop, for the remote-pictures test.
  context.settings.LoadAppSettings();
  for (const SubscribedFeed& feed : chosen) {
    QJsonObject line{{QStringLiteral("id"), feed.id}, {QStringLiteral("name"), feed.name}};
    if (!FeedIcons::usableId(feed.id)) {
      line.insert(QStringLiteral("reason"), QStringLiteral("the feed's id cannot name a file"));
    } else if (!FeedOptions(context.paths.itemStore(feed.id))
                    .loadsRemotePictures(context.settings.remotePictures != 0)) {
      // An icon is a remote picture: none is fetched while they are off.
      line.insert(QStringLiteral("reason"), QStringLiteral("remote pictures are off"));
    } else {
      const QString path = context.paths.feedIcon(feed.id);
      const FeedIconResult result = fetchIcon(context, manager, feed.url, path);
      if (result.found) {
        line.insert(QStringLiteral("icon"), result.iconUrl.toString());
        line.insert(QStringLiteral("path"), path);
      } else {
        line.insert(QStringLiteral("reason"), result.reason);
      }
    }
    printOut(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
  }
  return kExitOk;
}

}  // namespace

int runIcons(AppContext& context, const QStringList& args) {
  // fetch is the only subcommand. Everything after it is taken as feed ids.
  if (args.value(0) == QLatin1String("fetch")) return runFetch(context, args.mid(1));
  return usageError(QStringLiteral("icons"));
}

}  // namespace tidewell::cli
