/*
 * Keeps each feed's last check error in one JSON object keyed by feed, each entry holding a
 * message and an ISO 8601 time. update() reads the whole file through load(), merges the changes
 * into it and writes everything back through QSaveFile, so a reader sees either the old content or
 * the new.
 */
#include "feeds/FeedErrors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tidewell {

namespace {

const QString kMessage = QStringLiteral("message");
const QString kTime = QStringLiteral("time");

}  // namespace

QHash<QString, FeedError> FeedErrors::load() const {
  QHash<QString, FeedError> errors;
  QFile file(path_);
  // A missing or unreadable file yields an empty table, not a failure.
  if (!file.open(QIODevice::ReadOnly)) return errors;
  // Damaged JSON or a top level that is not an object gives an empty object, which reads as no
  // errors.
  const QJsonObject feeds = QJsonDocument::fromJson(file.readAll()).object();
  for (auto it = feeds.begin(); it != feeds.end(); ++it) {
    const QJsonObject entry = it.value().toObject();
    FeedError error;
    error.message = entry.value(kMessage).toString();
    error.time = QDateTime::fromString(entry.value(kTime).toString(), Qt::ISODate);
    // Entries without a message are dropped; a time that does not parse is kept as an invalid
    // QDateTime.
    if (!error.message.isEmpty()) errors.insert(it.key(), error);
  }
  return errors;
}

bool FeedErrors::update(const FeedErrorChanges& changes) const {
  QHash<QString, FeedError> errors = load();
  const QHash<QString, FeedError> before = errors;
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (it.value()) {
      errors.insert(it.key(), *it.value());
    } else {
      errors.remove(it.key());
    }
  }
  // When the changes leave the table as load() read it, nothing is written and the call counts as
  // a success.
  if (errors == before && (QFile::exists(path_) || errors.isEmpty())) return true;
  QJsonObject feeds;
  for (auto it = errors.begin(); it != errors.end(); ++it) feeds.insert(it.key(), toJson(it.value()));
  const QByteArray bytes = QJsonDocument(feeds).toJson(QJsonDocument::Indented);
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write cancels, so the previous file stays in place instead of a truncated one.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QJsonValue FeedErrors::toJson(const std::optional<FeedError>& error) {
  if (!error) return QJsonValue::Null;
  // The time is written in UTC with milliseconds, which load() reads back with Qt::ISODate.
  return QJsonObject{{kMessage, error->message}, {kTime, error->time.toUTC().toString(Qt::ISODateWithMs)}};
}

}  // namespace tidewell
