#include "feeds/FeedParser.h"

#include "core/UserMessages.h"
#include "core/clsMD5.h"
#include "feeds/CheckReport.h"
#include "feeds/FeedDates.h"
#include "feeds/FeedLinks.h"
#include "feeds/FeedXml.h"
#include "feeds/ItemTitle.h"
#include "feeds/LogSink.h"

#include <QStringDecoder>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tidewell {

namespace {

bool named(const pugi::xml_node& node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// The root of an RSS 1.0 document: rdf:RDF (any prefix), or an element named rdf.
pugi::xml_node rdfRoot(const pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  if (FeedXml::isRdfRoot(root)) return root;
  return FeedXml::findFirst(document, "rdf");
}

bool isBlank(const QByteArray& data) {
  for (char c : data) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0') return false;
  }
  return true;
}

// Blank data, then well-formedness. The document points into buffer. data
// is taken by value: a caller that moves its bytes in spares a copy of the
// whole document.
ParseFailure loadDocument(pugi::xml_document& document, QByteArray& buffer, QByteArray data, const QString& charset,
                          QString& detail) {
  if (isBlank(data)) return ParseFailure::EmptyData;
  if (const FeedXml::Load load = FeedXml::load(document, buffer, std::move(data), charset); !load) {
    // A body that decodes to nothing but blanks (a UTF-16 byte-order mark alone) is empty, not malformed.
    if (isBlank(buffer)) return ParseFailure::EmptyData;
    detail = load.where();
    return ParseFailure::InvalidXml;
  }
  return ParseFailure::None;
}

// The element whose children are the items; empty when the document is no feed of format.
pugi::xml_node findRoot(const pugi::xml_document& document, FeedFormat format) {
  if (format == FeedFormat::Atom) return FeedXml::findFirst(document, "feed");
  pugi::xml_node root = FeedXml::findFirst(document, "channel", "rss");
  // RSS 1.0: the items are the channel's siblings under the RDF root, so
  // the root itself is walked. The feed dialog accepts these documents.
  if (!root) root = rdfRoot(document);
  // An rss element without a channel still holds its items.
  if (!root) root = FeedXml::findFirst(document, "rss");
  return root;
}

bool isWebAddress(const QString& text) {
  return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

void finishItem(FeedItem& item, const clsMD5& md5, bool hasLink) {
  item.id = hasLink ? md5.GetMD5(item.link) : QString();
  // A title is kept up to what is ever read of it: a megabyte of title
  // would otherwise be stored, indexed and loaded with every row.
  if (item.title.size() > ItemTitle::kMostRead) {
    item.title.truncate(ItemTitle::kMostRead);
    if (item.title.back().isHighSurrogate()) item.title.chop(1);
  }
}

// The markup inside node, as written (XHTML content keeps its paragraphs and
// code blocks); for ATOM's type="xhtml" the wrapping div is left out.
QString innerXml(const pugi::xml_node& node) {
  pugi::xml_node from = node;
  pugi::xml_node onlyElement;
  int elements = 0;
  bool otherText = false;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      onlyElement = c;
      ++elements;
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      if (!FeedXml::value(c.value()).trimmed().isEmpty()) otherText = true;
    }
  }
  if (elements == 1 && !otherText) {
    if (std::strcmp(FeedXml::localName(onlyElement.name()), "div") == 0) from = onlyElement;
  }
  std::ostringstream out;
  for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
    c.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  }
  const std::string text = out.str();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

// ATOM 0.3 says base64 with mode="base64"; ATOM 1.0 with a media type that
// is neither text nor XML.
bool isBase64(const QString& type, const QString& mode) {
  if (mode == QLatin1String("base64")) return true;
  if (!mode.isEmpty() || type.isEmpty()) return false;
  if (type == QLatin1String("text") || type == QLatin1String("html") || type == QLatin1String("xhtml")) return false;
  if (type.startsWith(QLatin1String("text/"))) return false;
  return !type.endsWith(QLatin1String("/xml")) && !type.endsWith(QLatin1String("+xml")) && type.contains('/');
}

// Decoded base64 as HTML: HTML as it is, a picture as a data address the
// sanitiser judges, other text escaped; bytes that are not UTF-8 text give nothing.
QString base64Html(const QString& type, const QString& encoded) {
  const QByteArray bytes = QByteArray::fromBase64(encoded.simplified().remove(QLatin1Char(' ')).toLatin1());
  if (type.startsWith(QLatin1String("image/"))) {
    return QStringLiteral("<img src=\"data:%1;base64,%2\">").arg(type, QString::fromLatin1(bytes.toBase64()));
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return {};
  if (type.contains(QLatin1String("html"))) return text;
  return text.toHtmlEscaped();
}

// An ATOM text construct (content, summary) as HTML: "xhtml" (ATOM 0.3: an
// XML mode or an XHTML type) keeps its markup, "html" is the escaped HTML
// text, plain text is escaped so it shows as written.
QString atomHtml(const pugi::xml_node& node) {
  const QString type = FeedXml::value(node.attribute("type").value()).trimmed().toLower();
  const QString mode = FeedXml::value(node.attribute("mode").value()).trimmed().toLower();
  if (isBase64(type, mode)) return base64Html(type, FeedXml::text(node));
  const bool hasElement = node.find_child([](const pugi::xml_node& c) { return c.type() == pugi::node_element; });
  if (type == QLatin1String("xhtml") || type == QLatin1String("application/xhtml+xml") ||
      (mode == QLatin1String("xml") && hasElement)) {
    return innerXml(node);
  }
  QString text = FeedXml::text(node);
  if (type == QLatin1String("html") || type == QLatin1String("text/html") || mode == QLatin1String("escaped")) {
    return text;
  }
  if (type.isEmpty() || type == QLatin1String("text") || type == QLatin1String("text/plain")) {
    return text.toHtmlEscaped();
  }
  return text;
}

// Which date an entry keeps when it has several, whatever the order of the
// children: published, then ATOM 0.3's issued, then updated, then modified.
enum DateRank { NoDate = 0, Modified, Updated, Issued, Published };

// The document's own address, for feeds read without a download address: the
// RSS channel's link, the ATOM feed's alternate link.
QUrl documentLink(const pugi::xml_node& root, FeedFormat format, const QUrl& documentBase) {
  if (format == FeedFormat::Rss) {
    pugi::xml_node channel = FeedXml::child(root, "channel");
    if (!channel && std::strcmp(root.name(), "channel") == 0) channel = root;
    const pugi::xml_node link = FeedXml::child(channel, "link");
    return link ? QUrl(FeedXml::text(link)) : QUrl();
  }
  for (pugi::xml_node link = root.first_child(); link; link = link.next_sibling()) {
    if (link.type() != pugi::node_element || !named(link, "link")) continue;
    const QString rel = FeedXml::value(link.attribute("rel").value()).trimmed();
    if (!rel.isEmpty() && rel != QLatin1String("alternate")) continue;
    return FeedLinks::baseAt(link, documentBase).resolved(QUrl(FeedXml::value(link.attribute("href").value())));
  }
  return {};
}

QUrl effectiveBase(const pugi::xml_node& root, FeedFormat format, const QUrl& base) {
  if (!base.isEmpty() && !base.isRelative()) return base;
  const QUrl own = documentLink(root, format, base);
  return own.isRelative() ? base : own;
}

// The items of a loaded RSS document under channel (see findRoot).
void readRssItems(const pugi::xml_document& document, const pugi::xml_node& channel, const QUrl& base,
                  ParseResult& result) {
  result.icon = FeedIconHints::of(document.document_element(), base);
  const QUrl documentBase = effectiveBase(channel, FeedFormat::Rss, base);
  const clsMD5 md5;
  // Some rss documents put their items beside the channel instead of inside it.
  std::vector<pugi::xml_node> itemNodes;
  const auto collect = [&itemNodes](const pugi::xml_node& parent) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
      if (node.type() == pugi::node_element && named(node, "item")) itemNodes.push_back(node);
    }
  };
  collect(channel);
  if (named(channel, "channel") && named(channel.parent(), "rss")) collect(channel.parent());
  result.items.reserve(itemNodes.size());
  for (const pugi::xml_node& node : itemNodes) {
    FeedItem item;
    bool hasLink = false;
    bool hasPubDate = false;
    bool hasTitle = false;
    pugi::xml_node linkNode;
    pugi::xml_node bodyNode;
    pugi::xml_node encodedNode;
    QString creator;  // dc:creator, a name, wins over author, often an e-mail address
    pugi::xml_node guidNode;
    pugi::xml_node dcTitle;
    pugi::xml_node dcDescription;
    for (pugi::xml_node field = node.first_child(); field; field = field.next_sibling()) {
      if (field.type() != pugi::node_element) continue;
      const char* name = field.name();
      if (std::strcmp(name, "title") == 0) {
        item.title = FeedXml::text(field);
        hasTitle = true;
      } else if (std::strcmp(name, "guid") == 0) {
        guidNode = field;
      } else if (std::strcmp(name, "dc:title") == 0) {
        dcTitle = field;
      } else if (std::strcmp(name, "dc:description") == 0) {
        dcDescription = field;
      } else if (std::strcmp(name, "description") == 0) {
        item.description = FeedXml::text(field);
        bodyNode = field;
      } else if (std::strcmp(name, "content:encoded") == 0) {
        encodedNode = field;
      } else if (std::strcmp(name, "link") == 0) {
        item.link = FeedXml::text(field);
        linkNode = field;
        hasLink = true;
      } else if (std::strcmp(name, "pubDate") == 0) {
        ApplyDate(SplitRssDate(FeedXml::text(field)), item);
        hasPubDate = true;
      } else if (std::strcmp(name, "dc:date") == 0 && !hasPubDate) {
        // The only date of RSS 1.0 and of many RSS 2.0 feeds; pubDate wins.
        ApplyDate(SplitAtomDate(FeedXml::text(field)), item);
      } else if (std::strcmp(name, "enclosure") == 0) {
        if (pugi::xml_attribute url = field.attribute("url")) {
          item.media =
              FeedLinks::resolve(FeedXml::value(url.value()).trimmed(), FeedLinks::baseAt(field, documentBase));
        }
        item.mediaType = FeedXml::value(field.attribute("type").value()).trimmed();
        item.mediaLength = FeedXml::value(field.attribute("length").value()).trimmed();
      } else if (std::strcmp(name, "dc:creator") == 0) {
        creator = FeedXml::text(field);
      } else if (std::strcmp(name, "author") == 0) {
        item.author = FeedXml::text(field);
      }
    }
    if (!creator.isEmpty()) item.author = creator;
    // Dublin Core stands in for what the item lacks (RSS 1.0 feeds often carry only it).
    if (!hasTitle && dcTitle) item.title = FeedXml::text(dcTitle);
    if (!bodyNode && dcDescription) {
      item.description = FeedXml::text(dcDescription);
      bodyNode = dcDescription;
    }
    if (guidNode) {
      item.guid = FeedXml::text(guidNode).trimmed();
      // A guid that is a permanent address is the item's link when it has none.
      const bool permaLink =
          FeedXml::value(guidNode.attribute("isPermaLink").value()).trimmed().toLower() != QLatin1String("false");
      if (permaLink && item.link.trimmed().isEmpty() && isWebAddress(item.guid)) {
        item.link = item.guid;
        linkNode = guidNode;
        hasLink = true;
      }
    }
    // Resolved before the id is taken, so the id does not depend on how the feed spells the address.
    if (linkNode) item.link = FeedLinks::resolve(item.link, FeedLinks::baseAt(linkNode, documentBase));
    // Without content:encoded the body is the description already read from
    // bodyNode: shared, not decoded a second time.
    if (encodedNode) bodyNode = encodedNode;
    if (bodyNode) {
      item.content = FeedLinks::resolveInHtml(encodedNode ? FeedXml::text(encodedNode) : item.description,
                                              FeedLinks::baseAt(bodyNode, documentBase));
    }
    finishItem(item, md5, hasLink && !item.link.isEmpty());
    result.items.push_back(std::move(item));
  }
}

// The entries of a loaded ATOM document under feed.
void readAtomItems(const pugi::xml_document& document, const pugi::xml_node& feed, const QUrl& base,
                   ParseResult& result) {
  result.icon = FeedIconHints::of(document.document_element(), base);
  const QUrl documentBase = effectiveBase(feed, FeedFormat::Atom, base);
  const clsMD5 md5;
  for (pugi::xml_node node = feed.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element || !named(node, "entry")) continue;
    FeedItem item;
    bool hasLink = false;
    DateRank dated = NoDate;
    pugi::xml_node linkNode;
    pugi::xml_node contentNode;
    pugi::xml_node summaryNode;
    for (pugi::xml_node field = node.first_child(); field; field = field.next_sibling()) {
      if (field.type() != pugi::node_element) continue;
      const char* name = field.name();
      DateRank rank = NoDate;
      if (std::strcmp(name, "title") == 0) {
        // Kept as HTML whatever its type, so a text title's "<" shows as written.
        item.title = atomHtml(field);
      } else if (std::strcmp(name, "id") == 0) {
        item.guid = FeedXml::text(field).trimmed();
      } else if (std::strcmp(name, "content") == 0) {
        item.description = FeedXml::blockText(field);
        contentNode = field;
      } else if (std::strcmp(name, "summary") == 0) {
        summaryNode = field;
      } else if (std::strcmp(name, "link") == 0) {
        // Every link counts: the last one with an address decides link and id.
        if (pugi::xml_attribute href = field.attribute("href")) {
          item.link = FeedXml::value(href.value()).trimmed();
          linkNode = field;
          hasLink = true;
        }
      } else if (std::strcmp(name, "author") == 0) {
        if (item.author.isEmpty()) item.author = FeedXml::text(FeedXml::child(field, "name"));
      } else if (std::strcmp(name, "published") == 0) {
        rank = Published;
      } else if (std::strcmp(name, "issued") == 0) {
        rank = Issued;  // ATOM 0.3's published
      } else if (std::strcmp(name, "updated") == 0) {
        // ATOM requires only updated; without it an entry would never be dated.
        rank = Updated;
      } else if (std::strcmp(name, "modified") == 0) {
        rank = Modified;  // ATOM 0.3's updated
      }
      // A later date of the same kind overwrites an earlier one; a lesser kind never overwrites a better one.
      if (rank != NoDate && rank >= dated) {
        ApplyDate(SplitAtomDate(FeedXml::text(field)), item);
        dated = rank;
      }
    }
    if (linkNode) item.link = FeedLinks::resolve(item.link, FeedLinks::baseAt(linkNode, documentBase));
    const pugi::xml_node bodyNode = contentNode ? contentNode : summaryNode;
    if (bodyNode) {
      item.content = FeedLinks::resolveInHtml(atomHtml(bodyNode), FeedLinks::baseAt(bodyNode, documentBase));
    }
    finishItem(item, md5, hasLink && !item.link.isEmpty());
    result.items.push_back(std::move(item));
  }
}

// Items of format from a loaded document, or InvalidFeed.
ParseResult itemsIn(const pugi::xml_document& document, FeedFormat format, const QUrl& base) {
  ParseResult result;
  const pugi::xml_node root = findRoot(document, format);
  if (!root) {
    result.failure = ParseFailure::InvalidFeed;
  } else if (format == FeedFormat::Atom) {
    readAtomItems(document, root, base, result);
  } else {
    readRssItems(document, root, base, result);
  }
  return result;
}

ParseResult parseAs(FeedFormat format, QByteArray data, const QString& charset, const QUrl& base) {
  pugi::xml_document document;
  QByteArray buffer;
  ParseResult failed;
  failed.failure = loadDocument(document, buffer, std::move(data), charset, failed.detail);
  if (!failed.ok()) return failed;
  return itemsIn(document, format, base);
}

}  // namespace

ParseResult ParseRssItems(const QByteArray& data, const QString& charset, const QUrl& base) {
  return parseAs(FeedFormat::Rss, data, charset, base);
}

ParseResult ParseAtomItems(const QByteArray& data, const QString& charset, const QUrl& base) {
  return parseAs(FeedFormat::Atom, data, charset, base);
}

ParseResult ParseDetectedItems(QByteArray data, FeedFormat& format, const QString& charset, const QUrl& base) {
  format = FeedFormat::Rss;
  pugi::xml_document document;
  QByteArray buffer;
  ParseResult failed;
  // What cannot be loaded goes to the RSS parser's failures, as it does after
  // the feed dialog's detection refused it.
  failed.failure = loadDocument(document, buffer, std::move(data), charset, failed.detail);
  if (!failed.ok()) return failed;
  // Everything but ATOM goes to the RSS parser, which refuses what is no feed.
  if (FeedXml::kindOf(document) == FeedXml::Kind::Atom) format = FeedFormat::Atom;
  return itemsIn(document, format, base);
}

ParseResult ParseFeedItems(int feedType, const QByteArray& data, const QString& charset, const QUrl& base) {
  if (feedType == 0 || feedType == 2) return ParseRssItems(data, charset, base);
  if (feedType == 1) return ParseAtomItems(data, charset, base);
  return {};
}

QString ParseFailureText(FeedFormat format, ParseFailure failure) {
  switch (failure) {
    case ParseFailure::None: return {};
    case ParseFailure::EmptyData: return QStringLiteral("Error: Server returned empty data stream!");
    case ParseFailure::InvalidXml: return QStringLiteral("Error: Server returned Feed data in invalid XML format!");
    case ParseFailure::InvalidFeed:
      return format == FeedFormat::Rss
                 ? QStringLiteral(
                       "Error: Server returned invalid Feed XML! Either Feed Type is not RSS or Feed XML "
                       "is not well-formed.")
                 : QStringLiteral(
                       "Error: Server returned invalid Feed XML! Either Feed Type is not ATOM or Feed XML "
                       "is not well-formed.");
  }
  return {};
}

QString ParseFailureLogLine(FeedFormat format, ParseFailure failure) {
  if (failure == ParseFailure::None) return {};
  // The RSS parser's invalid-XML line has never had the blank after the arrow.
  const bool tight = format == FeedFormat::Rss && failure == ParseFailure::InvalidXml;
  return (tight ? QStringLiteral("-->") : QStringLiteral("--> ")) + ParseFailureText(format, failure);
}

void ReportParseFailure(FeedFormat format, ParseFailure failure, UserMessages& messages) {
  if (failure != ParseFailure::None) CheckReport::parseMessage(format, failure).tell(messages);
}

ParseResult ParseRssItems(const QByteArray& data, const QString& charset, UserMessages& messages, const QUrl& base) {
  ParseResult result = ParseRssItems(data, charset, base);
  ReportParseFailure(FeedFormat::Rss, result.failure, messages);
  return result;
}

ParseResult ParseAtomItems(const QByteArray& data, const QString& charset, UserMessages& messages, const QUrl& base) {
  ParseResult result = ParseAtomItems(data, charset, base);
  ReportParseFailure(FeedFormat::Atom, result.failure, messages);
  return result;
}

ParseResult ParseRssItems(const QByteArray& data, const QString& charset, LogSink& log, const QUrl& base) {
  ParseResult result = ParseRssItems(data, charset, base);
  if (!result.ok()) log.writeLine(ParseFailureLogLine(FeedFormat::Rss, result.failure));
  return result;
}

ParseResult ParseAtomItems(const QByteArray& data, const QString& charset, LogSink& log, const QUrl& base) {
  ParseResult result = ParseAtomItems(data, charset, base);
  if (!result.ok()) log.writeLine(ParseFailureLogLine(FeedFormat::Atom, result.failure));
  return result;
}

}  // namespace tidewell
