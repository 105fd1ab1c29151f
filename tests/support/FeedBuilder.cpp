/*
 * Builds test fixtures: a stored FeedItem whose link comes from its title and whose id is that
 * link's MD5, and RSS 2.0 and Atom documents assembled from item or entry fragments as UTF-8
 * bytes. rss() and atom() concatenate the fragments unchanged, so the escaping done in rssItem and
 * atomEntry is exactly what ends up in the document.
 */
#include "support/FeedBuilder.h"

#include "core/clsMD5.h"

namespace tidewell::test {

FeedItem datedItem(const QString& title, int day, const QString& body) {
  FeedItem it;
  it.title = title;
  it.description = body;
  it.link = QStringLiteral("http://example.org/") + title;
  // Equal titles give equal ids, even across feeds.
  it.id = clsMD5().GetMD5(it.link);
  // The day is padded to at least two digits: 4 becomes "04", while 123 stays "123".
  it.day = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
  it.month = QStringLiteral("Mar");
  it.year = QStringLiteral("2026");
  it.time = QStringLiteral("08:00:00");
  return it;
}

QByteArray rssItem(const QString& title, const QString& link, const QString& date, const QString& description) {
  QString item = QStringLiteral("<item><title>") + title + QStringLiteral("</title>");
  // A null link omits the element, but an empty non-null link yields an empty link element; an
  // empty date omits pubDate.
  if (!link.isNull()) item += QStringLiteral("<link>") + link + QStringLiteral("</link>");
  if (!date.isEmpty()) item += QStringLiteral("<pubDate>") + date + QStringLiteral("</pubDate>");
  // Only the description is escaped, so "<p>" arrives as "&lt;p&gt;", while markup in the title
  // stays markup.
  item += QStringLiteral("<description>") + description.toHtmlEscaped() + QStringLiteral("</description></item>");
  return item.toUtf8();
}

QByteArray rss(const QList<QByteArray>& items, const QString& channelTitle) {
  // The channel title is escaped, unlike the item titles.
  QByteArray body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" +
                    channelTitle.toHtmlEscaped().toUtf8() + "</title>";
  for (const QByteArray& item : items) body += item;
  return body + "</channel></rss>";
}

QByteArray atomEntry(const QString& title, const QString& link, const QString& updated, const QString& content) {
  QString entry = QStringLiteral("<entry><title>") + title + QStringLiteral("</title>");
  // The link sits in an attribute, so it is escaped here, unlike in rssItem.
  if (!link.isNull()) entry += QStringLiteral("<link href=\"") + link.toHtmlEscaped() + QStringLiteral("\"/>");
  if (!updated.isEmpty()) entry += QStringLiteral("<updated>") + updated + QStringLiteral("</updated>");
  entry += QStringLiteral("<content type=\"html\">") + content.toHtmlEscaped() + QStringLiteral("</content></entry>");
  return entry.toUtf8();
}

QByteArray atom(const QList<QByteArray>& entries, const QString& feedTitle) {
  QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>" +
                    feedTitle.toHtmlEscaped().toUtf8() + "</title>";
  for (const QByteArray& entry : entries) body += entry;
  return body + "</feed>";
}

}  // namespace tidewell::test
