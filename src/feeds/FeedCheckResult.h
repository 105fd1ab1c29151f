#pragma once

#include "feeddb/FeedType.h"
#include "feeds/FeedDownloader.h"
#include "feeds/FeedParser.h"
#include "feeds/FeedValidation.h"
#include "feeds/ItemStore.h"
#include "feeds/RetentionPolicy.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace tidewell {

// What a check does with the answer: parse it by the feed's type and merge
// the items into the store, or only tell what kind of feed it is (the feed
// dialog's validation, the OPML import, the feeds a web page offers).
enum class CheckStage { Merge, Detect };

// One check of one feed, the same for every caller (the viewer, the
// scheduled check, the command line, the feed dialog, the OPML import):
// connectivity, a download (conditional when asked), then the parser the
// feed's type names and the merge into its item store under the store's
// lock, or the detection of its type. How the outcome reaches the user (a
// box, a log line, stderr) is the caller's.
struct FeedCheckRequest {
  CheckStage stage = CheckStage::Merge;
  QString url;
  FeedType type = FeedType::RSS;
  QString storePath;
  // The limits of a feed without its own choice.
  RetentionPolicy retention;
  int timeoutMs = 10000;
  // Send the validators of the last whole answer, so an unchanged feed
  // answers 304 (the scheduled check and the command line do).
  bool conditional = false;
  // Where the body of a completed download is copied ("Debug.xml"); empty:
  // nowhere. A detection copies only a body that is XML.
  QString debugXmlPath;
  // How long the merge waits for another writer of the store (tests shorten it).
  int lockWaitMs = 10000;
  // Test the connection first (a viewer asks its own question instead),
  // with isConnected when given, else the queue's test.
  bool testConnectivity = true;
  std::function<bool()> isConnected;
  // The stored items come back in the result (a viewer lists them; a
  // scheduled run only counts them).
  bool keepAddedItems = true;
  // The rules each new item meets before it is stored (RuleEngine::forFeed);
  // empty: none. Called on the worker that merges; what they decided comes
  // back in merge.decisions.
  RuleHook rules;
};

enum class CheckOutcome {
  NewItems,        // merge.added items stored
  NoNewItems,      // parsed, nothing new (parsedCount may be 0)
  NotModified,     // the server answered 304
  NotConnected,    // the connectivity test failed; nothing was sent
  Timeout,         // no complete answer in time
  DownloadFailed,  // a fault that leaves nothing to parse (download.errorMessage)
  Aborted,         // abort() was called
  ParseFailed,     // parseFailure says how
  StoreLocked,     // another writer held the store
  StoreDamaged,    // the store is not an item store; nothing was added
  SaveFailed,      // merge.error says why; nothing was added
  Detected,        // CheckStage::Detect: detection names the feed's type
  NotAFeed,        // CheckStage::Detect: detection.failure says why not
};

struct FeedCheckResult {
  CheckOutcome outcome = CheckOutcome::NoNewItems;
  DownloadResult download;
  FeedFormat format = FeedFormat::Rss;
  ParseFailure parseFailure = ParseFailure::None;
  int parsedCount = 0;
  MergeResult merge;
  // CheckStage::Detect: what the answer is.
  FeedDetection detection;
  // Where the answer came from (after redirects): the address the body's
  // relative links resolve against.
  QUrl base;
  // Where the feed's icon may be found, read in the pass that parsed or
  // detected the answer: an icon fetch after the check starts from them.
  FeedIconHints icon;

  bool stored() const { return outcome == CheckOutcome::NewItems; }
  // An answer arrived and went on to the parser (whatever it made of it).
  bool answered() const {
    return outcome != CheckOutcome::NotConnected && outcome != CheckOutcome::Timeout &&
           outcome != CheckOutcome::DownloadFailed && outcome != CheckOutcome::Aborted;
  }
  // The parser's verdict is known (an answer arrived and was read).
  bool parsed() const {
    return outcome == CheckOutcome::NewItems || outcome == CheckOutcome::NoNewItems ||
           outcome == CheckOutcome::StoreLocked || outcome == CheckOutcome::StoreDamaged ||
           outcome == CheckOutcome::SaveFailed;
  }
};

// The download a check makes: the address, the time limit and, for a
// conditional check of a store that still knows its latest item, the stored
// validators.
DownloadOptions CheckDownloadOptions(const FeedCheckRequest& request);

// What follows a finished download: the parse by the feed's type and the
// merge.
FeedCheckResult CompleteFeedCheck(const FeedCheckRequest& request, DownloadResult download,
                                  const QDateTime& now = QDateTime::currentDateTimeUtc());

}  // namespace tidewell
