// sync_change_writer HOME FEED_ID ITEM_ID: marks one item of an account's
// feed read as the reading commands do (queued for the server first, then
// the store), prints "queued" and waits to be killed. The test kills it with
// SIGKILL to show that a change nobody has sent yet survives its process.

#include "core/AppPaths.h"
#include "feeds/ItemStore.h"
#include "sync/AccountChanges.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>
#include <cstdio>

using namespace tidewell;

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return 2;
  const AppPaths paths = AppPaths::forFolder(QString::fromLocal8Bit(argv[1]), QCoreApplication::applicationDirPath());
  const QString feed = QString::fromLocal8Bit(argv[2]);
  const ItemRef item{QString::fromLocal8Bit(argv[3]), 0};
  if (!AccountChanges(paths).record(feed, {{item, LocalChangeKind::Read}})) return 1;
  if (ItemStore(paths.itemStore(feed)).ApplyStates({{item, true, std::nullopt}}) != 1) return 1;
  std::fputs("queued\n", stdout);
  std::fflush(stdout);
  for (;;) pause();
}
