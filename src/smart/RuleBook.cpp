#include "smart/RuleBook.h"

#include "feeddb/FeedsDocument.h"
#include "smart/RuleEngine.h"
#include "smart/RuleList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <pugixml.hpp>

namespace tidewell {

namespace {

// A file as last read: when it changes in time or size it is read again.
struct Stamp {
  bool exists = false;
  QDateTime modified;
  qint64 size = -1;
  bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return {true, info.lastModified(), info.size()};
}

// The feeds' names and categories, read without creating or changing the
// file (FeedsDocument would create a missing one); what cannot be read
// leaves feed: and category: matching nothing rather than stopping the check.
QHash<QString, QueryFeed> readFeeds(const QString& path) {
  QHash<QString, QueryFeed> feeds;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return feeds;
  const QByteArray bytes = file.readAll();
  pugi::xml_document document;
  if (!document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()))) return feeds;
  const pugi::xml_node categories =
      document.find_node([](pugi::xml_node node) { return std::string_view(node.name()) == "categories"; });
  for (pugi::xml_node category : categories.children()) {
    if (!FeedsDocument::isCategory(category)) continue;
    const QString categoryName = FeedsDocument::categoryName(category);
    for (pugi::xml_node feed : category.children()) {
      if (!FeedsDocument::isFeed(feed)) continue;
      const QString id = FeedsDocument::feedId(feed);
      feeds.insert(id, QueryFeed{id, FeedsDocument::feedName(feed), categoryName});
    }
  }
  return feeds;
}

}  // namespace

struct RuleBook::Shared {
  QString rulesPath;
  QString feedsPath;
  QMutex mutex;
  Stamp rulesStamp;
  Stamp feedsStamp;
  std::vector<Rule> rules;
  QHash<QString, QueryFeed> feeds;
  bool feedsRead = false;

  // The rules and that feed as the files hold them now; no rules: none to apply.
  std::pair<std::vector<Rule>, QueryFeed> current(const QString& feedId) {
    const QMutexLocker lock(&mutex);
    const Stamp rulesNow = stampOf(rulesPath);
    if (!(rulesNow == rulesStamp)) {
      rulesStamp = rulesNow;
      const auto loaded = RuleList(rulesPath).load();
      rules = loaded ? loaded.value() : std::vector<Rule>{};
    }
    if (rules.empty()) return {{}, QueryFeed{feedId, {}, {}}};
    const Stamp feedsNow = stampOf(feedsPath);
    if (!feedsRead || !(feedsNow == feedsStamp)) {
      feedsStamp = feedsNow;
      feeds = readFeeds(feedsPath);
      feedsRead = true;
    }
    return {rules, feeds.value(feedId, QueryFeed{feedId, {}, {}})};
  }
};

RuleBook::RuleBook(const AppPaths& paths) : shared_(std::make_shared<Shared>()) {
  shared_->rulesPath = paths.file(RuleList::fileName());
  shared_->feedsPath = paths.feedsDb();
}

RuleHook RuleBook::hookFor(const QString& feedId) const {
  // One engine per check, made at its first new item: its clock (for age:)
  // is the check's, and every later item of the check reuses it.
  struct PerCheck {
    std::shared_ptr<const RuleEngine> engine;
    QueryFeed feed;
    bool made = false;
  };
  auto check = std::make_shared<PerCheck>();
  return [shared = shared_, check, feedId](const FeedItem& item) {
    if (!check->made) {
      auto [rules, feed] = shared->current(feedId);
      check->engine = std::make_shared<const RuleEngine>(rules);
      check->feed = std::move(feed);
      check->made = true;
    }
    return check->engine->decide(item, check->feed);
  };
}

}  // namespace tidewell
