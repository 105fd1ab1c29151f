/*
 * Drives EnclosureDownload against a local test HTTP server, one download at a time through
 * download(), which spins an event loop until finished() fires. The single test checks the
 * suggested file name, a whole save reached through a redirect with its progress and request
 * headers, and that cut, missing, stalled and cancelled transfers keep the earlier file and leave
 * no other. It then checks that a free-space limit refuses or stops a download. The saver object
 * is reused across calls, so its stallMs setting carries into later downloads.
 */
#include "feeds/EnclosureDownload.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::TempHome;
using test::TestHttpServer;

// What one download reported: the error text from finished(), empty on success, and each received
// byte count from progress() in arrival order.
struct Outcome {
  QString error;
  QList<qint64> received;
};

// Runs one download to its end, optionally cancelling it at the first progress report.
Outcome download(EnclosureDownload& saver, const QUrl& url, const QString& target, bool cancelAtFirstProgress = false) {
  Outcome outcome;
  // Every progress report is recorded; on the first one, when asked, cancel() is called from
  // inside the signal handler, so cancelling is exercised mid-transfer.
  QObject::connect(&saver, &EnclosureDownload::progress, &saver, [&](qint64 received, qint64) {
    outcome.received << received;
    if (cancelAtFirstProgress && outcome.received.size() == 1) saver.cancel();
  });
  // Counts finished() emissions so the helper can require exactly one per start(); a quit by the
  // guard timer leaves it at 0 and fails that check.
  int finished = 0;
  QEventLoop loop;
  const QMetaObject::Connection done =
      QObject::connect(&saver, &EnclosureDownload::finished, &loop, [&](const QString& error) {
        outcome.error = error;
        ++finished;
        loop.quit();
      });
  // Only a guard against a hang: the loop ends on finished().
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  saver.start(url, target);
  loop.exec();
  QObject::disconnect(done);
  EXPECT_EQ(finished, 1);
  return outcome;
}

TEST(EnclosureDownload, SavesWholeOrLeavesNothing) {
  TempHome home;
  TestHttpServer server;
  // 16 bytes repeated 40000 times gives 640000 bytes, sent in 4096-byte chunks on /ep/3.mp3, so
  // several progress reports arrive before the end.
  const QByteArray audio = QByteArray("ID3 tide sounds ").repeated(40000);  // 640 KB
  server.route(QStringLiteral("/ep/3.mp3"), {.body = audio, .contentType = "audio/mpeg", .chunkSize = 4096});
  server.route(QStringLiteral("/moved.mp3"), {.redirectTo = "/ep/3.mp3"});
  server.route(QStringLiteral("/cut.mp3"), {.body = audio, .resetAfterBytes = 1000});
  server.route(QStringLiteral("/gone.mp3"), {.status = 404, .body = "<html>gone</html>"});
  // 1 << 30 bytes, streamed with an announced size, is far larger than the capped free space below
  // and long enough to cancel at the first report.
  server.route(QStringLiteral("/big.mp3"), {.streamBytes = qint64(1) << 30});
  // 4 << 20 bytes, 4 MiB, without an announced length, so a space limit can only act while the
  // data arrives.
  server.route(QStringLiteral("/unannounced.mp3"), {.streamBytes = 4 << 20, .unannounced = true});
  const QString target = home.file(QStringLiteral("3.mp3"));

  EnclosureDownload saver;
  EXPECT_EQ(EnclosureDownload::suggestedFileName(server.url(QStringLiteral("/ep/3.mp3"))), QStringLiteral("3.mp3"));
  EXPECT_EQ(EnclosureDownload::suggestedFileName(QUrl(QStringLiteral("http://x/"))), QStringLiteral("enclosure"));

  // Starting at the redirect route checks that the saver follows it to the real file; the last
  // progress count must equal the whole body size.
  Outcome done = download(saver, server.url(QStringLiteral("/moved.mp3")), target);
  EXPECT_EQ(done.error, QString());
  EXPECT_EQ(home.read(QStringLiteral("3.mp3")), audio);
  ASSERT_FALSE(done.received.isEmpty());
  EXPECT_EQ(done.received.last(), audio.size());

  // It goes out as every download of the program does.
  EXPECT_TRUE(server.requests().back().header("User-Agent").startsWith("Tidewell/"));
  EXPECT_EQ(server.requests().back().header("Cache-Control"), QByteArray("no-cache"));

  // Failures, a server gone silent and a cancel keep the file that was there
  // and leave no partial one.
  server.route(QStringLiteral("/silent.mp3"), {.body = audio, .stallAfterBytes = 1000});
  // A 300 ms stall limit makes /silent.mp3, which stops after 1000 bytes, fail quickly; the saver
  // keeps this value for the rest of the test.
  saver.stallMs = 300;
  struct Case {
    const char* path;
    bool cancel;
  };
  for (const Case& c :
       {Case{"/cut.mp3", false}, Case{"/gone.mp3", false}, Case{"/silent.mp3", false}, Case{"/big.mp3", true}}) {
    SCOPED_TRACE(c.path);
    const Outcome failed = download(saver, server.url(QString::fromLatin1(c.path)), target, c.cancel);
    EXPECT_FALSE(failed.error.isEmpty());
    // Each failing case must leave the earlier complete 3.mp3 byte for byte.
    EXPECT_TRUE(home.read(QStringLiteral("3.mp3")) == audio) << home.read(QStringLiteral("3.mp3")).size();
  }
  // Only the target remains in the home folder, so no partial or temporary file was left behind by
  // any case.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("3.mp3")});

  // The free space caps it: refused at once when announced, stopped when not.
  EnclosureDownload tight;
  // Free space is the reserve plus 1 MiB: the announced 1 GiB body fails before any progress,
  // while the unannounced 4 MiB body starts and must be stopped once it outgrows the room.
  tight.freeSpace = [](const QString&) { return EnclosureDownload::kReserveBytes + 1024 * 1024; };
  const QString other = home.file(QStringLiteral("big.mp3"));
  Outcome capped = download(tight, server.url(QStringLiteral("/big.mp3")), other);
  EXPECT_TRUE(capped.error.contains(QStringLiteral("does not fit"))) << capped.error.toStdString();
  EXPECT_TRUE(capped.received.isEmpty());
  capped = download(tight, server.url(QStringLiteral("/unannounced.mp3")), other);
  EXPECT_TRUE(capped.error.contains(QStringLiteral("does not fit"))) << capped.error.toStdString();
  EXPECT_FALSE(QFile::exists(other));
  // Only web addresses.
  EXPECT_FALSE(download(saver, QUrl(QStringLiteral("file:///etc/passwd")), other).error.isEmpty());
  EXPECT_FALSE(QFile::exists(other));
}

}  // namespace
}  // namespace tidewell
