#include "feeds/FeedValidation.h"

#include "feeds/FeedXml.h"
#include "feeds/ItemTitle.h"

namespace tidewell {

namespace {

FeedDetection detectIn(const pugi::xml_document& document) {
  FeedDetection detection;
  pugi::xml_node titleNode;
  switch (FeedXml::kindOf(document)) {
    case FeedXml::Kind::Rss:
      detection.type = FeedXml::findPath(document, {"rss", "channel", "itunes:summary"}) ? 2 : 0;
      titleNode = FeedXml::findPath(document, {"rss", "channel", "title"});
      break;
    case FeedXml::Kind::Atom:
      detection.type = 1;
      titleNode = FeedXml::findPath(document, {"feed", "title"});
      break;
    case FeedXml::Kind::Rdf:
      detection.type = FeedXml::findPath(document, {"rdf", "channel", "itunes:summary"}) ? 2 : 0;
      titleNode = FeedXml::findPath(document, {"rdf", "channel", "title"});
      break;
    case FeedXml::Kind::RdfRoot: {
      // RSS 1.0 (rdf:RDF): the RSS parser reads its items, so it is an RSS feed.
      const pugi::xml_node channel = FeedXml::child(document.document_element(), "channel");
      detection.type = FeedXml::child(channel, "itunes:summary") ? 2 : 0;
      titleNode = FeedXml::child(channel, "title");
      break;
    }
    case FeedXml::Kind::None: detection.failure = DetectFailure::NotSupported; return detection;
  }
  if (titleNode) {
    detection.hasTitle = true;
    // The name the user is offered: HTML titles as text, and plain ATOM text
    // titles as written (their "<" is not a tag).
    const QString type = FeedXml::value(titleNode.attribute("type").value()).trimmed().toLower();
    const bool plainText = detection.type == 1 && (type.isEmpty() || type == QLatin1String("text"));
    const QString title = FeedXml::text(titleNode);
    detection.title = plainText ? ItemTitle::plain(title) : ItemTitle::text(title);
  }
  return detection;
}

}  // namespace

// Why an answer is no feed: a malformed address, a refused connection, an
// error status and a web page all failed alike, and the user could not tell
// which to mend.
QString InvalidFeedReason(const QUrl& url, const DownloadResult& result, const QString& xmlError) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    return QStringLiteral("The address is not a valid web address.");
  }
  if (result.error == DownloadError::Network && result.httpStatus == 0) {
    return QStringLiteral("The server could not be reached: ") + result.errorMessage;
  }
  if (result.httpStatus >= 400) {
    return QStringLiteral("The server answered with HTTP status %1.").arg(result.httpStatus);
  }
  if (result.body.trimmed().isEmpty()) return QStringLiteral("The server sent no data.");
  const QByteArray start = result.body.left(512).trimmed().toLower();
  if (start.startsWith("<!doctype html") || start.startsWith("<html") || start.contains("<html")) {
    return QStringLiteral("The address leads to a web page, not to a feed.");
  }
  if (!xmlError.isEmpty()) return QStringLiteral("The data is not well-formed XML: %1.").arg(xmlError);
  return QStringLiteral("The data is not well-formed XML.");
}

FeedDetection DetectFeedType(const QByteArray& data, const QString& charset, const QUrl& base) {
  pugi::xml_document document;
  QByteArray buffer;
  if (const FeedXml::Load load = FeedXml::load(document, buffer, data, charset); !load) {
    FeedDetection detection;
    detection.failure = DetectFailure::InvalidXml;
    detection.xmlError = load.where();
    return detection;
  }
  FeedDetection detection = detectIn(document);
  if (detection.ok()) detection.icon = FeedIconHints::of(document.document_element(), base);
  return detection;
}

}  // namespace tidewell
