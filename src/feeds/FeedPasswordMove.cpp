#include "feeds/FeedPasswordMove.h"

#include "core/SilentMessages.h"
#include "feeddb/FeedsDocument.h"
#include "feeds/FeedCredentials.h"

#include <QFile>
#include <QUrl>

namespace tidewell {

namespace {

// Whether the credentials kept for the feed are those of the address.
bool keptAsGiven(FeedCredentials& credentials, const QString& feedId, const QString& stripped, const QString& address) {
  const QString fetched = credentials.forFetching(feedId + QStringLiteral(".fdb"), stripped);
  const QString given = QUrl(address.trimmed()).userInfo(QUrl::FullyEncoded);
  return !given.isEmpty() && QUrl(fetched).userInfo(QUrl::FullyEncoded) == given;
}

}  // namespace

FeedPasswordMove::Outcome FeedPasswordMove::run(const QString& feedsDb, FeedCredentials& credentials) {
  Outcome outcome;
  {
    // Nearly every start meets a file without a single credential: it is
    // read as bytes once and left alone (and a missing file is not created).
    QFile file(feedsDb);
    if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains('@')) return outcome;
  }
  // A damaged file is reported by the operations that read it for the user.
  SilentMessages messages;
  FeedsDocument document(feedsDb, messages, QStringLiteral("FeedPasswordMove"));
  if (!document.load()) return outcome;
  for (pugi::xml_node category : document.categories().children()) {
    if (!FeedsDocument::isCategory(category)) continue;
    for (pugi::xml_node feed : category.children()) {
      if (!FeedsDocument::isFeed(feed)) continue;
      FeedRecord record = FeedsDocument::feedRecord(category, feed);
      if (!FeedCredentials::hasCredentials(record.url)) continue;
      if (record.id.isEmpty()) {
        ++outcome.left;  // no feed to keep them for
        continue;
      }
      const std::optional<QString> stripped = credentials.keep(record.id, record.url);
      if (!stripped || !keptAsGiven(credentials, record.id, *stripped, record.url)) {
        ++outcome.left;
        continue;
      }
      record.url = *stripped;
      if (document.updateFeed(feed, record)) {
        ++outcome.moved;
      } else {
        ++outcome.left;
      }
    }
  }
  if (outcome.moved > 0 && !document.save()) {
    outcome.saved = false;
    outcome.left += outcome.moved;
    outcome.moved = 0;
  }
  return outcome;
}

}  // namespace tidewell
