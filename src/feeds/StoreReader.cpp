#include "feeds/StoreReader.h"

#include "core/DeferredMessages.h"
#include "feeds/FeedOptions.h"

#include <memory>

namespace tidewell {

StoreReader::StoreReader(UserMessages& messages, QObject* parent)
    : QObject(parent), messages_(messages), read_(&StoreReader::readStore) {
  worker_.setMaxThreadCount(1);
}

StoreReader::~StoreReader() { worker_.waitForDone(); }

StoreContents StoreReader::readStore(const QString& path, UserMessages& messages) {
  StoreContents contents;
  contents.stored = ItemStore(path).LoadStoredItems(messages);
  contents.remotePictures = FeedOptions(path).remotePictures();
  return contents;
}

void StoreReader::read(const QString& path) {
  const int generation = ++generation_;
  ++pending_;
  worker_.start([this, path, generation, read = read_] {
    auto messages = std::make_shared<DeferredMessages>();
    auto contents = std::make_shared<StoreContents>(read(path, *messages));
    // Delivered on the owner's thread; dropped with the reader.
    QMetaObject::invokeMethod(
        this,
        [this, generation, messages, contents] {
          --pending_;
          messages->replayTo(messages_);
          if (generation == generation_) emit loaded(*contents);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace tidewell
