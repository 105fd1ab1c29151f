/*
 * Implements each feed operation as one short-lived FeedsDocument named after the operation: load,
 * find, change, and for the changing operations save. Nothing is kept between calls, so each call
 * sees the file as it is on disk at that moment. Problems are reported through UserMessages, by
 * FeedsDocument or here, and callers get false or nullopt. A record's category is found by
 * findCategory and its feed by exact id through findFeed.
 */
#include "feeddb/mFeeds.h"

#include "core/Utilities.h"
#include "feeddb/FeedDbTexts.h"
#include "feeddb/FeedsDocument.h"

#include <QFile>
#include <QUrl>

namespace tidewell {

namespace {

// The record's category, or the message every feed operation gives when it is missing.
pugi::xml_node recordCategory(FeedsDocument& document, const FeedRecord& record, UserMessages& messages) {
  // The message is shown here, so none of the operations needs to report a missing category again.
  pugi::xml_node category = document.findCategory(record.category);
  if (!category) {
    messages.showMessage(feeddb_text::categoryMissingText(record.category), feeddb_text::categoryMissingTitle(),
                         MessageIcon::Exclamation);
  }
  return category;
}

}  // namespace

mFeeds::mFeeds(const AppPaths& paths, UserMessages& messages) : paths_(paths), messages_(messages) {}

std::optional<QString> mFeeds::FindCategory(const QString& name) {
  FeedsDocument document(paths_.feedsDb(), messages_, QStringLiteral("FindCategory"));
  if (!document.load()) return std::nullopt;
  pugi::xml_node category = document.findCategory(name);
  if (!category) return std::nullopt;
  // Returns the stored spelling, so asking for "news" can return "News".
  return FeedsDocument::categoryName(category);
}

bool mFeeds::FeedExists(const FeedRecord& record) {
  FeedsDocument document(paths_.feedsDb(), messages_, QStringLiteral("FeedExists"));
  if (!document.load()) return false;
  pugi::xml_node category = recordCategory(document, record, messages_);
  if (!category) return false;
  // A match on either the name or the URL counts. URLs are compared as lowercased text only, with
  // none of the normalising that FindFeedByUrl does.
  const QString name = record.name.toLower();
  const QString url = record.url.toLower();
  for (pugi::xml_node feed : category.children()) {
    if (!FeedsDocument::isFeed(feed)) continue;
    if (FeedsDocument::feedName(feed).toLower() == name || FeedsDocument::feedUrl(feed).toLower() == url) return true;
  }
  return false;
}

bool mFeeds::AddFeed(const FeedRecord& record) {
  FeedsDocument document(paths_.feedsDb(), messages_, QStringLiteral("AddFeed"));
  if (!document.load()) return false;
  pugi::xml_node category = recordCategory(document, record, messages_);
  if (!category) return false;
  // appendFeed reports its own errors, and the file is saved only after it succeeds.
  if (!document.appendFeed(category, record)) return false;
  return document.save();
}

bool mFeeds::EditFeed(const FeedRecord& record, bool move, const QString& newCategory) {
  FeedsDocument document(paths_.feedsDb(), messages_, QStringLiteral("EditFeed"));
  if (!document.load()) return false;
  pugi::xml_node category = recordCategory(document, record, messages_);
  if (!category) return false;
  pugi::xml_node feed = document.findFeed(category, record.id);
  // A missing id returns false without any message.
  if (!feed) return false;
  if (!move) {
    if (!document.updateFeed(feed, record)) return false;
    return document.save();
  }
  pugi::xml_node target = document.findCategory(newCategory);
  if (!target) {
    messages_.showMessage(feeddb_text::moveTargetMissingText(newCategory), feeddb_text::moveTargetMissingTitle(),
                          MessageIcon::Exclamation);
    return false;
  }
  // A move within the same category adds no child, so no room is needed. append_move then just
  // sends the feed to the end of that category.
  if (target != category && !document.hasRoomFor(target)) return false;
  // The stored node moves with its attributes unchanged, so the record's name, type and URL are
  // ignored on a move.
  if (!target.append_move(feed)) {
    document.reportRuntimeError(FeedsDocument::kStepWork, QStringLiteral("The feed could not be moved."));
    return false;
  }
  return document.save();
}

bool mFeeds::DeleteFeed(const FeedRecord& record) {
  FeedsDocument document(paths_.feedsDb(), messages_, QStringLiteral("DeleteFeed"));
  if (!document.load()) return false;
  pugi::xml_node category = recordCategory(document, record, messages_);
  if (!category) return false;
  pugi::xml_node feed = document.findFeed(category, record.id);
  if (!feed) return false;
  // The id is read before remove_child, because the node cannot be read once it has been removed.
  const QString id = FeedsDocument::feedId(feed);
  category.remove_child(feed);
  // The item store goes only once the database no longer lists the feed: a
  // save that fails must not leave a listed feed without its items.
  if (!document.save()) return false;
  DeleteFeedData(id);
  return true;
}

void mFeeds::DeleteFeedData(const QString& id) {
  // Ids come from the database file; one that could name a file outside the
  // Data folder is never used as a path.
  if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id.contains(QChar())) return;
  // Each file is removed only if it exists, and a failed remove is ignored.
  for (const QString& path : {paths_.itemStore(id), paths_.feedIcon(id)}) {
    if (util::FileExists(path)) QFile::remove(path);
  }
}

std::optional<FeedRecord> mFeeds::FindFeed(const QString& id) {
  FeedsDocument document(paths_.feedsDb(), messages_, QStringLiteral("FindFeed"));
  if (!document.load()) return std::nullopt;
  for (pugi::xml_node category : document.categories().children()) {
    if (!FeedsDocument::isCategory(category)) continue;
    // The first category in file order that holds the id wins.
    if (pugi::xml_node feed = document.findFeed(category, id)) return FeedsDocument::feedRecord(category, feed);
  }
  return std::nullopt;
}

std::optional<FeedRecord> mFeeds::FindFeedByUrl(const QString& url) {
  // Trims the address, drops a trailing slash, resolves "." and ".." segments and lowercases the
  // result. For example, a path ending "/a/./b/" compares equal to one ending "/a/b".
  const auto normal = [](const QString& address) {
    return QUrl(address.trimmed())
        .adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
        .toString()
        .toLower();
  };
  const QString wanted = normal(url);
  // An empty address matches nothing, so feeds stored without a URL are never returned.
  if (wanted.isEmpty()) return std::nullopt;
  FeedsDocument document(paths_.feedsDb(), messages_, QStringLiteral("FindFeedByUrl"));
  if (!document.load()) return std::nullopt;
  for (pugi::xml_node category : document.categories().children()) {
    if (!FeedsDocument::isCategory(category)) continue;
    for (pugi::xml_node feed : category.children()) {
      if (FeedsDocument::isFeed(feed) && normal(FeedsDocument::feedUrl(feed)) == wanted) {
        return FeedsDocument::feedRecord(category, feed);
      }
    }
  }
  return std::nullopt;
}

}  // namespace tidewell
