/*
 * Converts the loosely typed JSON of Tiny Tiny RSS answers into the sync model's categories, feeds
 * and articles. Four small readers (integer, flag, text, id) accept a value in whatever form it
 * comes and return a fallback otherwise. The three builders use them field by field and give
 * nullopt only when the id cannot be read.
 */
#include "sync/TtrssJson.h"

#include "core/Utilities.h"
#include "core/clsMD5.h"

#include <QDateTime>
#include <QJsonArray>

namespace tidewell {

// A number counts only when it is whole: 12.0 gives 12 and 12.5 gives fallback. Strings are
// trimmed first, so " 12" gives 12, while "12.0" and "" give fallback.
qint64 TtrssJson::integer(const QJsonValue& value, qint64 fallback) {
  if (value.isDouble()) {
    const double d = value.toDouble();
    return d == static_cast<double>(static_cast<qint64>(d)) ? static_cast<qint64>(d) : fallback;
  }
  if (value.isString()) {
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : fallback;
  }
  return fallback;
}

bool TtrssJson::flag(const QJsonValue& value, bool fallback) {
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) return value.toDouble() != 0;
  if (value.isString()) {
    const QString s = value.toString().trimmed().toLower();
    if (s == QLatin1String("1") || s == QLatin1String("t") || s == QLatin1String("true")) return true;
    // An empty string reads as false; any other unlisted text, such as "yes", gives fallback.
    if (s == QLatin1String("0") || s == QLatin1String("f") || s == QLatin1String("false") || s.isEmpty()) return false;
  }
  return fallback;
}

QString TtrssJson::text(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  // Whole numbers are written without a decimal part (3.0 gives "3"), others as Qt writes doubles
  // (2.5 gives "2.5").
  if (value.isDouble()) {
    const qint64 n = integer(value, 0);
    return static_cast<double>(n) == value.toDouble() ? QString::number(n) : QString::number(value.toDouble());
  }
  return {};
}

QString TtrssJson::id(const QJsonValue& value) {
  // A value far outside real ids marks "unreadable", since integer needs some fallback. So "abc"
  // or a missing field gives "", while 0 still gives "0".
  constexpr qint64 kNone = -(qint64(1) << 62);
  const qint64 n = integer(value, kNone);
  return n == kNone ? QString() : QString::number(n);
}

std::optional<RemoteCategory> TtrssJson::category(const QJsonObject& object) {
  RemoteCategory category{id(object.value(QLatin1String("id"))), text(object.value(QLatin1String("title")))};
  if (category.id.isEmpty()) return std::nullopt;
  return category;
}

std::optional<RemoteFeed> TtrssJson::feed(const QJsonObject& object) {
  RemoteFeed feed;
  feed.id = id(object.value(QLatin1String("id")));
  if (feed.id.isEmpty()) return std::nullopt;
  feed.title = text(object.value(QLatin1String("title")));
  feed.url = text(object.value(QLatin1String("feed_url")));
  feed.categoryId = id(object.value(QLatin1String("cat_id")));
  // -1 when the server gives no readable count.
  feed.unread = static_cast<int>(integer(object.value(QLatin1String("unread")), -1));
  return feed;
}

std::optional<RemoteArticle> TtrssJson::article(const QJsonObject& object) {
  RemoteArticle article;
  article.id = id(object.value(QLatin1String("id")));
  if (article.id.isEmpty()) return std::nullopt;
  article.feedId = id(object.value(QLatin1String("feed_id")));
  // A headline without an unread field counts as unread, and one without marked counts as not
  // starred.
  article.unread = flag(object.value(QLatin1String("unread")), true);
  article.starred = flag(object.value(QLatin1String("marked")), false);
  FeedItem& item = article.item;
  item.title = text(object.value(QLatin1String("title")));
  item.link = text(object.value(QLatin1String("link"))).trimmed();
  // The item's own id is the MD5 of the trimmed link, so the same link always gives the same id;
  // with no link the id stays empty.
  item.id = item.link.isEmpty() ? QString() : clsMD5().GetMD5(item.link);
  const qint64 updated = integer(object.value(QLatin1String("updated")), 0);
  // updated is in seconds since the epoch and is split into UTC text fields. A value of 0, a
  // missing field or an unreadable one leaves the date fields empty.
  if (updated > 0) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(updated, Qt::UTC);
    item.day = when.toString(QStringLiteral("dd"));
    item.month = util::EnglishMonthAbbreviation(when.date().month());
    item.year = QString::number(when.date().year());
    item.time = when.toString(QStringLiteral("HH:mm:ss"));
  }
  QString body = text(object.value(QLatin1String("content")));
  if (body.isEmpty()) body = text(object.value(QLatin1String("excerpt")));
  const QString author = text(object.value(QLatin1String("author"))).trimmed();
  if (!author.isEmpty()) {
    // The stores keep no author of their own: a byline opens the body, where
    // the preview, the export and the e-mail show it.
    body = QStringLiteral("<p class=\"author\">") + author.toHtmlEscaped() + QStringLiteral("</p>") + body;
  }
  item.description = body;
  const QJsonArray attachments = object.value(QLatin1String("attachments")).toArray();
  // Only the first attachment with a non-empty address is kept, because the item holds a single
  // enclosure.
  for (const QJsonValue value : attachments) {
    const QJsonObject attachment = value.toObject();
    const QString url = text(attachment.value(QLatin1String("content_url"))).trimmed();
    if (url.isEmpty()) continue;
    item.media = url;
    item.mediaType = text(attachment.value(QLatin1String("content_type")));
    // Tiny Tiny RSS keeps the enclosure's length under "duration".
    const qint64 length = integer(attachment.value(QLatin1String("duration")), -1);
    if (length > 0) item.mediaLength = QString::number(length);
    break;
  }
  return article;
}

}  // namespace tidewell
