#pragma once

#include "sync/RemoteModel.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace tidewell {

// Reading Tiny Tiny RSS's JSON answers the way its servers really send them:
// numbers may come as strings ("12"), flags as numbers or "t"/"f", and any
// field may be missing or null. Pure: JSON in, values out.
class TtrssJson {
 public:
  // A whole number from a number or a numeric string; fallback otherwise.
  static qint64 integer(const QJsonValue& value, qint64 fallback = 0);
  // true, 1, "1", "t", "true"; false for false, 0, "0", "f", "false"; fallback otherwise.
  static bool flag(const QJsonValue& value, bool fallback = false);
  // A string, or a number written out; "" otherwise.
  static QString text(const QJsonValue& value);
  // An id: a whole number (as text) from a number or a numeric string; "" otherwise.
  static QString id(const QJsonValue& value);

  static std::optional<RemoteCategory> category(const QJsonObject& object);
  static std::optional<RemoteFeed> feed(const QJsonObject& object);
  // A headline of getHeadlines (with content and attachments) or an article of
  // getArticle; nullopt without an id.
  static std::optional<RemoteArticle> article(const QJsonObject& object);
};

}  // namespace tidewell
