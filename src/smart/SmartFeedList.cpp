/*
 * Keeps the saved searches in SmartFeeds.xml as <smart> elements, with the name as an attribute
 * and the query as text. Every change loads the whole list, finds the feed by name ignoring case,
 * edits the vector, and saves it whole through XmlFile. Names are simplified before they are
 * stored or compared, and queries are trimmed and must parse. Failures carry code 1 for a refused
 * request, code 2 for a file that is not a smart-feed list, and code 3 for a query that does not
 * parse.
 */
#include "smart/SmartFeedList.h"

#include "query/QueryParser.h"
#include "smart/XmlFile.h"

#include <cstring>

namespace tidewell {

namespace {

const QString kSource = QStringLiteral("SmartFeeds");

// Code 1 covers a missing name, a duplicate name and an unknown name.
Status refused(const QString& why) { return Status::failure({1, kSource, why}); }

// Callers show the query's own message (in the user's language) before they
// get here; this keeps a text that is not a query out of the file.
Status checkQuery(const QString& text) {
  if (QueryParser::parse(text).ok()) return Status::success();
  return Status::failure({3, kSource, QStringLiteral("the query is not valid")});
}

}  // namespace

QString SmartFeedList::fileName() { return QStringLiteral("SmartFeeds.xml"); }

const SmartFeed* SmartFeedList::find(const std::vector<SmartFeed>& feeds, const QString& name) {
  for (const SmartFeed& feed : feeds) {
    // Only the name asked for is trimmed. Stored names are compared as they stand, ignoring case,
    // and the first match is returned.
    if (feed.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return &feed;
  }
  return nullptr;
}

Result<std::vector<SmartFeed>> SmartFeedList::load() const {
  pugi::xml_document document;
  QByteArray buffer;
  std::vector<SmartFeed> feeds;
  switch (XmlFile::load(path_, document, buffer)) {
    case XmlFile::Load::Missing: return feeds;
    case XmlFile::Load::Damaged:
      return Result<std::vector<SmartFeed>>::failure({2, kSource, QStringLiteral("not a list of smart feeds")});
    case XmlFile::Load::Loaded: break;
  }
  const pugi::xml_node root = document.child("smartfeeds");
  if (!root) return Result<std::vector<SmartFeed>>::failure({2, kSource, QStringLiteral("not a list of smart feeds")});
  for (pugi::xml_node node = root.child("smart"); node; node = node.next_sibling("smart")) {
    // Names and queries are read as they stand, with no check; an element with no name attribute
    // gets an empty name.
    feeds.push_back({QString::fromUtf8(node.attribute("name").value()), QString::fromUtf8(node.text().get())});
  }
  return feeds;
}

Status SmartFeedList::save(const std::vector<SmartFeed>& feeds) const {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("smartfeeds");
  for (const SmartFeed& feed : feeds) {
    pugi::xml_node node = root.append_child("smart");
    node.append_attribute("name").set_value(feed.name.toUtf8().constData());
    node.text().set(feed.query.toUtf8().constData());
  }
  return XmlFile::save(document, path_, kSource);
}

Status SmartFeedList::add(const SmartFeed& feed) const {
  // simplified trims the name and collapses inner runs of whitespace: "  Harbour   news " becomes
  // "Harbour news".
  const QString name = feed.name.simplified();
  if (name.isEmpty()) return refused(QStringLiteral("a smart feed needs a name"));
  // The query is checked before the file is read, so a bad query fails with code 3 even when the
  // file is damaged.
  if (Status valid = checkQuery(feed.query); !valid) return valid;
  auto loaded = load();
  if (!loaded) return Status::failure(loaded.error());
  std::vector<SmartFeed> feeds = std::move(loaded).value();
  // The duplicate check uses the simplified name, so "harbour NEWS" clashes with "Harbour news".
  if (find(feeds, name)) return refused(QStringLiteral("a smart feed named \"%1\" exists").arg(name));
  feeds.push_back({name, feed.query.trimmed()});
  return save(feeds);
}

Status SmartFeedList::remove(const QString& name) const {
  auto loaded = load();
  if (!loaded) return Status::failure(loaded.error());
  std::vector<SmartFeed> feeds = std::move(loaded).value();
  const SmartFeed* found = find(feeds, name);
  if (!found) return refused(QStringLiteral("no smart feed named \"%1\"").arg(name));
  // The pointer from find points into this same unchanged vector, so subtracting data() gives its
  // index.
  feeds.erase(feeds.begin() + (found - feeds.data()));
  return save(feeds);
}

Status SmartFeedList::change(const QString& name, const QString& newName, const QString& newQuery) const {
  auto loaded = load();
  if (!loaded) return Status::failure(loaded.error());
  std::vector<SmartFeed> feeds = std::move(loaded).value();
  const SmartFeed* found = find(feeds, name);
  if (!found) return refused(QStringLiteral("no smart feed named \"%1\"").arg(name));
  // Turns the const pointer from find into a writable element of the local copy.
  SmartFeed& feed = feeds[static_cast<size_t>(found - feeds.data())];
  const QString renamed = newName.simplified();
  if (!renamed.isEmpty()) {
    const SmartFeed* other = find(feeds, renamed);
    // Skipping the feed itself allows a rename that changes only the case: "harbour" to "Harbour".
    if (other && other != &feed) return refused(QStringLiteral("a smart feed named \"%1\" exists").arg(renamed));
    feed.name = renamed;
  }
  // A blank new query keeps the old one. A rejected query returns before save, so a rename made
  // above in memory is dropped with it.
  if (!newQuery.trimmed().isEmpty()) {
    if (Status valid = checkQuery(newQuery); !valid) return valid;
    feed.query = newQuery.trimmed();
  }
  return save(feeds);
}

}  // namespace tidewell
