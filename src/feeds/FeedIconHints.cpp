/*
 * Reads a parsed feed's root element for the addresses of its picture and its site: ATOM roots
 * through atomHints(), RSS 2.0 and RSS 1.0 roots through rssHints(). Each address goes through
 * resolvedText() or resolvedAttribute(), which resolve it against the base FeedLinks::baseAt gives
 * for that node and keep it only when HtmlElements::isWeb accepts it.
 */
#include "feeds/FeedIconHints.h"

#include "feeds/FeedLinks.h"
#include "feeds/FeedXml.h"
#include "feeds/HtmlElements.h"

#include <cstring>

namespace tidewell {

namespace {

// An exact strcmp of the element's name, so a prefixed name such as "atom:feed" does not match
// "feed".
bool named(const pugi::xml_node& node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// A result that is not a web address becomes empty, which callers read as no hint.
QUrl webOrEmpty(const QUrl& url) { return HtmlElements::isWeb(url) ? url : QUrl(); }

QUrl resolvedText(const pugi::xml_node& node, const QUrl& base) {
  const QString text = FeedXml::text(node);
  // Without this check, an empty text would resolve to the base address itself and pass as a
  // picture.
  if (text.isEmpty()) return {};
  return webOrEmpty(FeedLinks::baseAt(node, base).resolved(QUrl(text)));
}

QUrl resolvedAttribute(const pugi::xml_node& node, const char* attribute, const QUrl& base) {
  // The attribute value is trimmed, and the same empty rule applies.
  const QString value = FeedXml::value(node.attribute(attribute).value()).trimmed();
  if (value.isEmpty()) return {};
  return webOrEmpty(FeedLinks::baseAt(node, base).resolved(QUrl(value)));
}

FeedIconHints atomHints(const pugi::xml_node& feed, const QUrl& base) {
  FeedIconHints hints;
  hints.image = resolvedText(FeedXml::child(feed, "icon"), base);
  // The logo is used only when the icon is missing or is not a web address.
  if (hints.image.isEmpty()) hints.image = resolvedText(FeedXml::child(feed, "logo"), base);
  // Only direct children are scanned. For example, a link with rel "self" and an Atom type is
  // skipped, while one with rel "alternate" and type "text/html" is taken.
  for (pugi::xml_node link = feed.first_child(); link; link = link.next_sibling()) {
    if (link.type() != pugi::node_element || !named(link, "link")) continue;
    const QString rel = FeedXml::value(link.attribute("rel").value()).trimmed();
    const QString type = FeedXml::value(link.attribute("type").value()).trimmed().toLower();
    if (!rel.isEmpty() && rel != QLatin1String("alternate")) continue;
    // A type such as "application/xhtml+xml" contains "html" and is accepted; an empty type is
    // accepted too.
    if (!type.isEmpty() && !type.contains(QLatin1String("html"))) continue;
    hints.site = resolvedAttribute(link, "href", base);
    // A link whose href gives no web address does not end the scan; the next matching link is
    // tried.
    if (!hints.site.isEmpty()) break;
  }
  return hints;
}

FeedIconHints rssHints(const pugi::xml_node& channel, const pugi::xml_node& rdf, const QUrl& base) {
  FeedIconHints hints;
  // RSS 2.0 keeps the image in the channel, RSS 1.0 beside it.
  pugi::xml_node image = FeedXml::child(channel, "image");
  // The RDF root is searched only when the channel has no image or its image has no url, and only
  // when a root was passed.
  if ((!image || !FeedXml::child(image, "url")) && rdf) image = FeedXml::child(rdf, "image");
  hints.image = resolvedText(FeedXml::child(image, "url"), base);
  // itunes:image's href is read only when no image url gave an address.
  if (hints.image.isEmpty()) hints.image = resolvedAttribute(FeedXml::child(channel, "itunes:image"), "href", base);
  hints.site = resolvedText(FeedXml::child(channel, "link"), base);
  return hints;
}

}  // namespace

FeedIconHints FeedIconHints::of(const pugi::xml_node& root, const QUrl& base) {
  // The root's name chooses the format; for "rss" a null RDF node means there is no fallback for
  // the image.
  if (named(root, "feed")) return atomHints(root, base);
  if (named(root, "rss")) return rssHints(FeedXml::child(root, "channel"), pugi::xml_node(), base);
  if (FeedXml::isRdfRoot(root)) return rssHints(FeedXml::child(root, "channel"), root, base);
  // Any other root gives empty hints.
  return {};
}

}  // namespace tidewell
