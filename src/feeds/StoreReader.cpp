/*
 * Runs a store read as a task of the check queue and hands the result back on the owner's thread.
 * Each read is numbered so that only the newest one is emitted.
 */
#include "feeds/StoreReader.h"

#include "core/DeferredMessages.h"
#include "feeds/CheckQueue.h"
#include "feeds/FeedOptions.h"

#include <memory>

namespace tidewell {

StoreReader::StoreReader(CheckQueue& queue, UserMessages& messages, QObject* parent)
    : QObject(parent), queue_(queue), messages_(messages), read_(&StoreReader::readStore) {}

StoreContents StoreReader::readStore(const QString& path, UserMessages& messages) {
  StoreContents contents;
  contents.stored = ItemStore(path).LoadStoredItems(messages);
  contents.remotePictures = FeedOptions(path).remotePictures();
  return contents;
}

void StoreReader::read(const QString& path) {
  // A reply whose generation is no longer current still replays its messages and lowers pending_,
  // but emits nothing.
  const int generation = ++generation_;
  ++pending_;
  // Messages are collected during the read and replayed on the owner's thread. The shared pointers
  // keep them and the contents alive for both callbacks, and read_ is captured by value.
  auto messages = std::make_shared<DeferredMessages>();
  auto contents = std::make_shared<StoreContents>();
  // Delivered on the owner's thread; dropped with the reader.
  queue_.runOnStore(
      path, this, [path, read = read_, messages, contents] { *contents = read(path, *messages); },
      [this, generation, messages, contents] {
        --pending_;
        messages->replayTo(messages_);
        if (generation == generation_) emit loaded(*contents);
      });
}

}  // namespace tidewell
