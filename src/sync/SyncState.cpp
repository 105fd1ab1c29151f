/*
 * Reads and writes an account's sync memory as a small XML document through pugixml. load turns a
 * missing file into an empty state and fails only when the file cannot be opened, cannot be parsed
 * or has no sync root. save groups the article map by feed, sorts each feed's ids with articleLess
 * and hands the raw UTF-8 text to SyncFiles::writeAtomically. The two helpers convert attributes
 * between UTF-8 and QString, so both directions use the same encoding.
 */
#include "sync/SyncState.h"

#include "sync/SyncFiles.h"
#include "sync/SyncTexts.h"

#include <QFile>

#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

namespace tidewell {

namespace {

QString text(const pugi::xml_node& node, const char* name) { return QString::fromUtf8(node.attribute(name).value()); }

void set(pugi::xml_node node, const char* name, const QString& value) {
  node.append_attribute(name).set_value(value.toUtf8().constData());
}

}  // namespace

// Numbers compare as numbers only when both parse: "9" before "10" holds here, though as text "10"
// sorts first; if either side is not a number, both fall back to QString's text order.
bool SyncState::articleLess(const QString& a, const QString& b) {
  bool aNumber = false;
  bool bNumber = false;
  const qlonglong x = a.toLongLong(&aNumber);
  const qlonglong y = b.toLongLong(&bNumber);
  if (aNumber && bNumber) return x < y;
  return a < b;
}

Result<SyncState> SyncState::load(const QString& path) {
  SyncState state;
  QFile file(path);
  // No file yields a default SyncState: empty cursor, invalid dates, no articles.
  if (!file.exists()) return state;
  if (!file.open(QIODevice::ReadOnly)) {
    return Result<SyncState>::failure({1, path, sync_text::fileUnreadable(path, file.errorString())});
  }
  const QByteArray bytes = file.readAll();
  pugi::xml_document document;
  const pugi::xml_node root = document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()))
                                  ? document.child("sync")
                                  : pugi::xml_node();
  // A parse failure and a document without a sync element both leave root null, so they end in the
  // same error.
  if (!root) {
    return Result<SyncState>::failure({1, path, sync_text::fileUnreadable(path, QStringLiteral("no <sync>"))});
  }
  state.cursor = text(root, "cursor");
  // An absent or malformed date gives an invalid QDateTime, which save then leaves out.
  state.lastSync = QDateTime::fromString(text(root, "synced"), Qt::ISODate);
  state.lastFullCheck = QDateTime::fromString(text(root, "full"), Qt::ISODate);
  for (pugi::xml_node feed : root.children("feed")) {
    const QString feedId = text(feed, "id");
    for (pugi::xml_node a : feed.children("a")) {
      SyncedArticle article;
      article.feedId = feedId;
      article.itemId = text(a, "i");
      // These defaults match SyncedArticle's own, which is why save can omit g and d when they are
      // false.
      article.unread = a.attribute("u").as_bool(true);
      article.starred = a.attribute("s").as_bool(false);
      article.gone = a.attribute("g").as_bool(false);
      article.detached = a.attribute("d").as_bool(false);
      // QHash::insert replaces, so an article id listed under two feeds keeps the later feed's
      // entry.
      state.articles.insert(text(a, "id"), article);
    }
  }
  return state;
}

Status SyncState::save(const QString& path) const {
  // Grouped by feed, each feed's articles in the server's order.
  std::map<QString, std::vector<QString>> byFeed;
  // std::map orders the feeds by id, so repeated saves of the same state write the same bytes.
  for (auto it = articles.cbegin(); it != articles.cend(); ++it) byFeed[it->feedId].push_back(it.key());
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("sync");
  set(root, "cursor", cursor);
  if (lastSync.isValid()) set(root, "synced", lastSync.toUTC().toString(Qt::ISODate));
  if (lastFullCheck.isValid()) set(root, "full", lastFullCheck.toUTC().toString(Qt::ISODate));
  for (auto& [feedId, ids] : byFeed) {
    std::sort(ids.begin(), ids.end(), articleLess);
    pugi::xml_node feed = root.append_child("feed");
    set(feed, "id", feedId);
    for (const QString& id : ids) {
      const SyncedArticle& article = articles[id];
      pugi::xml_node a = feed.append_child("a");
      set(a, "id", id);
      set(a, "i", article.itemId);
      a.append_attribute("u").set_value(article.unread ? "1" : "0");
      a.append_attribute("s").set_value(article.starred ? "1" : "0");
      if (article.gone) a.append_attribute("g").set_value("1");
      if (article.detached) a.append_attribute("d").set_value("1");
    }
  }
  std::ostringstream out;
  // format_raw with an empty indent writes the document without whitespace between elements.
  document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  const std::string bytes = out.str();
  return SyncFiles::writeAtomically(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace tidewell
