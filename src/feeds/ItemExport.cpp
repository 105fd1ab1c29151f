/*
 * Builds the exported HTML page and plain-text version of one stored item. Both exports sanitise
 * the item's body through the shared body() helper. Html passes the item's addresses through
 * LinkPolicy and escapes every piece it inserts except the sanitiser's own output.
 */
#include "feeds/ItemExport.h"

#include "feeds/HtmlSanitizer.h"
#include "feeds/ItemTitle.h"
#include "feeds/LinkPolicy.h"

namespace tidewell {

namespace {

// Empty when LinkPolicy refuses the address; callers treat empty as "leave it out".
QString safeAddress(const QString& address) {
  const std::optional<QUrl> url = LinkPolicy::forOpening(address);
  return url ? url->toString(QUrl::FullyEncoded) : QString();
}

// Empty for an item without a date, so the meta paragraph is then left empty.
QString dateLine(const FeedItem& item) {
  if (!item.hasDate()) return {};
  return item.day + QLatin1Char(' ') + item.month + QLatin1Char(' ') + item.year + QLatin1Char(' ') + item.time;
}

// The item's link serves as the base for relative addresses; a refused link gives an empty QUrl,
// so no base is used.
SanitizedHtml body(const FeedItem& item, bool remotePictures = true) {
  const std::optional<QUrl> base = LinkPolicy::forOpening(item.link);
  SanitizerLimits limits;
  limits.remotePictures = remotePictures;
  return HtmlSanitizer(limits).sanitize(item.body(), base ? *base : QUrl());
}

}  // namespace

QString ItemExport::Html(const FeedItem& item, const QString& appName, const QString& cutNote, bool remotePictures) {
  const SanitizedHtml content = body(item, remotePictures);
  const QString link = safeAddress(item.link);
  const QString media = safeAddress(item.media);
  const QString title = ItemTitle::text(item.title).toHtmlEscaped();
  QString page;
  // Room for the fixed markup around the content; the string still grows if this is exceeded.
  page.reserve(content.html.size() + 2048);
  page += QStringLiteral(
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"");
  // The policy follows remotePictures, so the page cannot load what the sanitiser removed; it is
  // escaped for the double-quoted attribute.
  page += QLatin1String(remotePictures ? kContentSecurityPolicy : kContentSecurityPolicyNoRemote)
              .toString()
              .toHtmlEscaped();
  page += QStringLiteral("\">\n<meta name=\"generator\" content=\"") + appName.toHtmlEscaped() +
          QStringLiteral("\">\n<title>") + title + QStringLiteral("</title>\n");
  page += QStringLiteral(
      "<style>\n"
      "body { font-family: sans-serif; line-height: 150%; max-width: 46em; margin: 0 auto; padding: 14px 22px; }\n"
      "h1 { font-size: 16pt; } .meta { font-size: 9pt; color: #59636e; } img { max-width: 100%; }\n"
      "</style>\n</head>\n<body>\n<h1>");
  // A refused or empty link leaves the title as plain escaped text.
  page += link.isEmpty() ? title
                         : QStringLiteral("<a href=\"") + link.toHtmlEscaped() + QStringLiteral("\">") + title +
                               QStringLiteral("</a>");
  page += QStringLiteral("</h1>\n<p class=\"meta\">") + dateLine(item).toHtmlEscaped() + QStringLiteral("</p>\n");
  // Inserted unescaped, since it is already the sanitiser's output.
  page += QStringLiteral("<div class=\"content\">\n") + content.html + QStringLiteral("\n</div>\n");
  if (content.cut && !cutNote.isEmpty())
    page += QStringLiteral("<p><i>") + cutNote.toHtmlEscaped() + QStringLiteral("</i></p>\n");
  if (!media.isEmpty()) {
    page += QStringLiteral("<p class=\"meta\"><a href=\"") + media.toHtmlEscaped() + QStringLiteral("\">") +
            media.toHtmlEscaped() + QStringLiteral("</a></p>\n");
  }
  page += QStringLiteral("</body>\n</html>");
  return page;
}

// Header lines come first, then an empty line, then the body text; join adds no trailing newline.
QString ItemExport::Text(const FeedItem& item, const QString& cutNote) {
  const SanitizedHtml content = body(item);
  QStringList lines;
  lines << ItemTitle::text(item.title);
  if (item.hasDate()) lines << dateLine(item);
  if (!item.link.isEmpty()) lines << item.link;
  lines << QString() << content.text;
  if (content.cut && !cutNote.isEmpty()) lines << QString() << cutNote;
  if (!item.media.isEmpty()) lines << QString() << item.media;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace tidewell
