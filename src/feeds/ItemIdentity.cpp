#include "feeds/ItemIdentity.h"

#include "core/clsMD5.h"
#include "feeds/FeedItem.h"
#include "feeds/ItemStore.h"

namespace tidewell {

QString ItemIdentity::of(const FeedItem& item) {
  if (!item.id.isEmpty()) return item.id;
  // Prefixed, so a guid can never collide with a link of the same text.
  const QString guid = item.guid.trimmed();
  if (!guid.isEmpty()) return clsMD5().GetMD5(QStringLiteral("guid\n") + guid);
  return ofContent(item);
}

QString ItemIdentity::ofContent(const QString& title, const QString& storedDate, const QString& body) {
  return clsMD5().GetMD5(QStringLiteral("item\n") + title + QLatin1Char('\n') + storedDate + QLatin1Char('\n') + body);
}

QString ItemIdentity::ofContent(const FeedItem& item) {
  return ofContent(item.title, ItemStore::StoredDate(item), item.body());
}

}  // namespace tidewell
