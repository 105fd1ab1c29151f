#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace tidewell {

// Why a feed's last check failed, and when.
struct FeedError {
  QString message;
  QDateTime time;  // UTC
  bool operator==(const FeedError&) const = default;
};

// What a run of checks learnt: a feed that failed gets its error, a feed
// whose answer was read loses its old one (nullopt). Feeds not named keep
// what they had.
using FeedErrorChanges = QHash<QString, std::optional<FeedError>>;

// The last error of every feed whose last check failed, kept in
// FeedErrors.json beside feeds.fdb so that the tree and the command line can
// say which feeds fail and why. It only remembers: a missing or damaged file
// reads as no errors, and the next check of each feed writes it again.
class FeedErrors {
 public:
  static inline const QString kFileName = QStringLiteral("FeedErrors.json");

  explicit FeedErrors(QString path) : path_(std::move(path)) {}

  const QString& path() const { return path_; }
  QHash<QString, FeedError> load() const;
  // Reads the file, applies the changes and writes it again atomically
  // (another program may have written other feeds' errors meanwhile);
  // false when it could not be written.
  bool update(const FeedErrorChanges& changes) const;

  // {"message": ..., "time": ISO 8601} for the command line's JSON; null
  // for a feed without an error.
  static QJsonValue toJson(const std::optional<FeedError>& error);

 private:
  QString path_;
};

}  // namespace tidewell
