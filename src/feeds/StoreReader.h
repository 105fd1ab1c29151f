#pragma once

#include "feeds/ItemStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tidewell {

class CheckQueue;
class UserMessages;

// What a viewer lists from a feed's store: its items and the feed's own
// choice of remote pictures (both kept in the store).
struct StoreContents {
  std::optional<StoredItems> stored;  // nullopt: unreadable (its message shown)
  std::optional<bool> remotePictures;
};

// Reads item stores away from the window's thread: a store of 100,000 items
// takes its time to parse, and the window goes on meanwhile. The read is a
// store task of the check queue, so it sees every change queued before it
// (a read mark, a merge) and none queued after. read() returns at once;
// loaded() follows from the owner's event loop, after what the reading had
// to say went to the messages. A newer read supersedes an older one still
// under way (only the newest is delivered).
class StoreReader : public QObject {
  Q_OBJECT

 public:
  using Read = std::function<StoreContents(const QString& path, UserMessages& messages)>;

  StoreReader(CheckQueue& queue, UserMessages& messages, QObject* parent = nullptr);

  // The reading itself (the store's items and options by default); tests
  // wrap it to see where it runs.
  void setRead(Read read) { read_ = std::move(read); }
  void read(const QString& path);
  bool isReading() const { return pending_ > 0; }

  static StoreContents readStore(const QString& path, UserMessages& messages);

 signals:
  void loaded(const tidewell::StoreContents& contents);

 private:
  CheckQueue& queue_;
  UserMessages& messages_;
  Read read_;
  int generation_ = 0;
  int pending_ = 0;
};

}  // namespace tidewell
