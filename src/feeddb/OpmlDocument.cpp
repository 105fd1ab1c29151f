/*
 * Converts between OPML reading lists and the app's outline of categories and feeds. Parse turns
 * OPML bytes into an OpmlOutline, and Write turns an outline back into OPML 2.0 bytes. FromFeedsDb
 * builds an outline from feeds.fdb through FeedsDocument's readers. ExportFeedsDb chains
 * FromFeedsDb, Write and an atomic QSaveFile write. Category names are matched without regard to
 * case, so outlines that share a name merge into the first category seen.
 */
#include "feeddb/OpmlDocument.h"

#include "feeddb/FeedsDocument.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

namespace tidewell {

namespace {

// A missing attribute yields pugixml's empty value, so the result is an empty string. Surrounding
// spaces are trimmed, so an attribute holding only spaces counts as absent.
QString attribute(pugi::xml_node node, const char* name) {
  return QString::fromUtf8(node.attribute(name).value()).trimmed();
}

// An outline's label: text, else title (OPML 1.0 lists often only set one).
QString label(pugi::xml_node outline) {
  const QString text = attribute(outline, "text");
  return text.isEmpty() ? attribute(outline, "title") : text;
}

// The name match is case-sensitive. Text, comments and elements with other names are never
// descended into, so a feed wrapped in such an element is not collected.
bool isOutline(pugi::xml_node node) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), "outline") == 0;
}

// Every feed under a folder, at any depth, in document order. Walked without
// recursion: a list nested a hundred thousand outlines deep must not exhaust
// the stack.
void collectFeeds(pugi::xml_node folder, std::vector<OpmlFeed>& feeds) {
  // This is a pre-order walk. An outline with children is entered at its first child; otherwise
  // the walk climbs until it finds a next sibling. Example: folder holds A (with child B) and C.
  // The walk visits A, enters B, finds that B has no sibling, climbs to A, moves to C, then climbs
  // to folder and stops. An outline that has both an xmlUrl and children is collected and also
  // entered.
  pugi::xml_node current = folder.first_child();
  while (current) {
    if (isOutline(current)) {
      const QString url = attribute(current, "xmlUrl");
      if (!url.isEmpty()) feeds.push_back({label(current), url});
      if (current.first_child()) {
        current = current.first_child();
        continue;
      }
    }
    while (current != folder && !current.next_sibling()) current = current.parent();
    // Climbing never passes folder, so the walk stays inside that subtree. Reaching folder again
    // means every descendant has been visited.
    if (current == folder) break;
    current = current.next_sibling();
  }
}

// A linear search is used. The returned reference is valid only until the next push_back into
// categories, so each caller uses it before calling again.
OpmlCategory& categoryNamed(std::vector<OpmlCategory>& categories, const QString& name) {
  for (OpmlCategory& category : categories) {
    // The first spelling stored wins: "News" followed by "news" both land in "News".
    if (category.name.compare(name, Qt::CaseInsensitive) == 0) return category;
  }
  categories.push_back({name, {}});
  return categories.back();
}

ErrorInfo failure(const QString& description) { return {1, QStringLiteral("OPML"), description}; }

}  // namespace

Result<OpmlOutline> OpmlDocument::Parse(const QByteArray& bytes) {
  pugi::xml_document document;
  // On failure, parsed.offset is the byte position that pugixml reports, and it goes into the
  // message.
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (!parsed) {
    return Result<OpmlOutline>::failure(failure(QStringLiteral("The file is not well-formed XML (%1 at byte %2).")
                                                    .arg(QString::fromUtf8(parsed.description()))
                                                    .arg(parsed.offset)));
  }
  // With no element at all, the document element is empty and its name is "", so the root check
  // below rejects the file.
  const pugi::xml_node opml = document.document_element();
  if (std::strcmp(opml.name(), "opml") != 0) {
    return Result<OpmlOutline>::failure(
        failure(QStringLiteral("The file is not an OPML document: its root element is <%1>, not <opml>.")
                    .arg(QString::fromUtf8(opml.name()))));
  }
  const pugi::xml_node body = opml.child("body");
  if (!body) return Result<OpmlOutline>::failure(failure(QStringLiteral("The OPML document has no <body>.")));

  OpmlOutline outline;
  // A missing head or title gives empty text, which sends loose feeds to kLooseFeedsCategory.
  outline.title = QString::fromUtf8(opml.child("head").child("title").text().get()).trimmed();
  const QString looseName = outline.title.isEmpty() ? kLooseFeedsCategory : outline.title;
  for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
    if (!isOutline(child)) continue;
    const QString url = attribute(child, "xmlUrl");
    // A top-level outline with a URL is taken as a loose feed, and its children are not read.
    if (!url.isEmpty()) {
      categoryNamed(outline.categories, looseName).feeds.push_back({label(child), url});
      continue;
    }
    // Feeds at any depth under a folder are flattened into one category, and nested folder names
    // are dropped. A folder with no feeds still creates an empty category, because categoryNamed
    // adds the name before the feeds are inserted.
    const QString name = label(child);
    std::vector<OpmlFeed> feeds;
    collectFeeds(child, feeds);
    OpmlCategory& category = categoryNamed(outline.categories, name.isEmpty() ? looseName : name);
    category.feeds.insert(category.feeds.end(), feeds.begin(), feeds.end());
  }
  return outline;
}

QByteArray OpmlDocument::Write(const OpmlOutline& outline) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node opml = document.append_child("opml");
  opml.append_attribute("version") = "2.0";
  pugi::xml_node head = opml.append_child("head");
  head.append_child("title").text().set(outline.title.toUtf8().constData());
  // The C locale keeps day and month names in English whatever the user's language. The UTC time
  // with " GMT" appended gives the RFC 822 style that dateCreated uses.
  const QString created =
      QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
      QStringLiteral(" GMT");
  head.append_child("dateCreated").text().set(created.toUtf8().constData());
  pugi::xml_node body = opml.append_child("body");
  for (const OpmlCategory& category : outline.categories) {
    // Each category becomes one folder outline with its feeds one level below it, which is the
    // shape Parse reads back through collectFeeds.
    pugi::xml_node folder = body.append_child("outline");
    folder.append_attribute("text") = category.name.toUtf8().constData();
    folder.append_attribute("title") = category.name.toUtf8().constData();
    for (const OpmlFeed& feed : category.feeds) {
      pugi::xml_node node = folder.append_child("outline");
      // OpmlFeed carries only a title and a URL, so every feed is written with type "rss".
      node.append_attribute("type") = "rss";
      node.append_attribute("text") = feed.title.toUtf8().constData();
      node.append_attribute("title") = feed.title.toUtf8().constData();
      // A user name and password an older feeds.fdb may hold never leave in a list.
      QUrl address(feed.url);
      address.setUserInfo(QString());
      // When the address has no user info, the original string is written, so QUrl's re-encoding
      // never alters an address that needed no change.
      const QString shown = QUrl(feed.url).userInfo().isEmpty() ? feed.url : address.toString();
      node.append_attribute("xmlUrl") = shown.toUtf8().constData();
    }
  }
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  const std::string text = out.str();
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

Result<OpmlOutline> OpmlDocument::FromFeedsDb(const QString& feedsDbPath, UserMessages& messages) {
  // "ExportOpml" is the operation name that load's error reports show.
  FeedsDocument database(feedsDbPath, messages, QStringLiteral("ExportOpml"));
  if (!database.load()) {
    return Result<OpmlOutline>::failure(failure(QStringLiteral("The feed database could not be read.")));
  }
  OpmlOutline outline;
  // Categories and feeds are taken in file order, and other children are skipped. A category
  // without feeds is still exported, as an empty folder.
  for (pugi::xml_node category = database.categories().first_child(); category; category = category.next_sibling()) {
    if (!FeedsDocument::isCategory(category)) continue;
    OpmlCategory out{FeedsDocument::categoryName(category), {}};
    for (pugi::xml_node feed = category.first_child(); feed; feed = feed.next_sibling()) {
      if (!FeedsDocument::isFeed(feed)) continue;
      out.feeds.push_back({FeedsDocument::feedName(feed), FeedsDocument::feedUrl(feed)});
    }
    outline.categories.push_back(std::move(out));
  }
  return outline;
}

Result<OpmlExportSummary> OpmlDocument::ExportFeedsDb(const QString& feedsDbPath, const QString& title,
                                                      const QString& file, UserMessages& messages) {
  Result<OpmlOutline> outline = FromFeedsDb(feedsDbPath, messages);
  if (!outline) return Result<OpmlExportSummary>::failure(outline.error());
  OpmlOutline list = std::move(outline).value();
  // The caller's title replaces any title, and an empty one is written as an empty title element.
  list.title = title;
  // Unbuffered and the count checked, so a full disk fails the export
  // instead of commit() renaming a truncated file over the old one.
  QSaveFile out(file);
  const QByteArray bytes = Write(list);
  // If open, write or commit fails, nothing is committed, so the previous file at that path is
  // left as it was.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(bytes) != bytes.size() || !out.commit()) {
    return Result<OpmlExportSummary>::failure(ErrorInfo{2, kExportSource, QStringLiteral("Cannot write ") + file});
  }
  OpmlExportSummary summary;
  // The counts come from the list that was written, so empty categories count as categories.
  summary.categories = static_cast<int>(list.categories.size());
  for (const OpmlCategory& category : list.categories) summary.feeds += static_cast<int>(category.feeds.size());
  return summary;
}

}  // namespace tidewell
