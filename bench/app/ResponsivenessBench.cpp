// How long the desktop program's window stops answering while Update All
// checks every feed: FEEDS feeds (default 1,000) with ITEMS stored items each
// (default 1,000) are served from 127.0.0.1 by a server on its own thread,
// each answer bringing 20 new items, and a probe timer asks the window's
// event loop every 10 ms. Prints the longest and the 99th-percentile lateness
// of the probe, and how long the whole update took.
//   bin/bench_responsiveness [FEEDS] [ITEMS]   (a Release build)

#include "app/AppContext.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "core/StderrMessages.h"
#include "core/ui/DesktopPlatform.h"
#include "feeddb/ui/TreeCounts.h"
#include "feeds/ItemStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tidewell;

namespace {

// Each answer carries this many items, so every feed gains new items on each Update All.
constexpr int kNewItems = 20;
constexpr int kProbeMs = 10;

// The same id form is used for database entries and store file names, so feed f's entry finds its
// store: feed 3 gives 00000003-1111-2222-3333-444444444444.
QString feedId(int f) { return QStringLiteral("%1-1111-2222-3333-444444444444").arg(f, 8, 10, QLatin1Char('0')); }

// Builds a whole HTTP reply for one path. The path is the channel title and part of every link, so
// each feed's items have their own links. Content-Length is the body's byte count, so the client
// knows where the answer ends.
QByteArray answerFor(const QByteArray& path) {
  QByteArray body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + path + "</title>";
  for (int i = 0; i < kNewItems; ++i) {
    const QByteArray n = QByteArray::number(i);
    body += "<item><title>New item " + n + "</title><link>http://example.org" + path + "/new/" + n +
            "</link><pubDate>Mon, 07 Dec 2026 09:" + QByteArray::number(10 + i) +
            ":00 GMT</pubDate><description>&lt;p&gt;A new paragraph of text.&lt;/p&gt;</description></item>";
  }
  body += "</channel></rss>";
  return "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nConnection: close\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Answers every GET with a feed of new items, on its own thread so that the
// window's thread does nothing for it.
class FeedServer : public QObject {
 public:
  // Must run on the thread this object lives on, which main ensures with a blocking queued call,
  // so the server and its sockets belong to that thread. Port 0 lets the system pick a free port,
  // which is read back into port_.
  void listen() {
    server_ = new QTcpServer(this);
    server_->listen(QHostAddress::LocalHost, 0);
    port_ = server_->serverPort();
    connect(server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
          // The request is peeked, not consumed, until the blank line ending its headers has
          // arrived, so a request split over several reads is answered once, when whole. Only the
          // first 8,192 bytes are looked at.
          const QByteArray request = socket->peek(8192);
          if (!request.contains("\r\n\r\n")) return;
          // The second space-separated token of the request line: "GET /feed/3.xml HTTP/1.1" gives
          // /feed/3.xml, and a missing token gives an empty path.
          const QByteArray path = request.split(' ').value(1);
          socket->readAll();
          socket->write(answerFor(path));
          // The socket closes once the queued reply is written, in line with the Connection: close
          // header; the disconnected signal then frees it.
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return port_; }

 private:
  QTcpServer* server_ = nullptr;
  // Atomic because it is written on the server thread and read from the main thread.
  std::atomic<quint16> port_{0};
};

// The database has 20 round-robin categories, whose URLs point at the local server's port as
// /feed/f.xml; there is one item store per feed under home/Data.
void prepare(const QString& home, int feeds, int items, quint16 port) {
  QByteArray xml = "<categories>";
  for (int c = 0; c < 20; ++c) {
    xml += "<category name=\"Category " + QByteArray::number(c) + "\">";
    for (int f = c; f < feeds; f += 20) {
      xml += "<feed name=\"Feed " + QByteArray::number(f) + "\" type=\"0\" id=\"" + feedId(f).toUtf8() +
             "\">http://127.0.0.1:" + QByteArray::number(port) + "/feed/" + QByteArray::number(f) + ".xml</feed>";
    }
    xml += "</category>";
  }
  xml += "</categories>";
  QFile db(home + "/feeds.fdb");
  if (db.open(QIODevice::WriteOnly)) db.write(xml);
  db.close();
  QDir().mkpath(home + "/Data");
  // One store written in full, then copied: the stores are alike but for their names.
  FeedItems stored;
  // Item ids run from 0 to items-1 and days cycle from 1 to 28. The list is merged once and the
  // file is copied for the other feeds, rather than merged for each one.
  for (int i = 0; i < items; ++i) {
    FeedItem item;
    item.title = QStringLiteral("Stored item %1").arg(i);
    item.link = QStringLiteral("http://example.org/stored/%1").arg(i);
    item.id = QString::number(i);
    item.day = QStringLiteral("%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    item.month = QStringLiteral("Nov");
    item.year = QStringLiteral("2026");
    item.time = QStringLiteral("08:00:00");
    item.description = QStringLiteral("<p>A stored paragraph of some length, as feeds carry them.</p>");
    stored.push_back(item);
  }
  const QString first = home + "/Data/" + feedId(0) + ".fdb";
  ItemStore(first).MergeNewItems(stored);
  for (int f = 1; f < feeds; ++f) QFile::copy(first, home + "/Data/" + feedId(f) + ".fdb");
}

// Nearest rank without interpolation: index p × (n - 1), truncated. With 1,000 samples, 0.99 picks
// index 989 and 1.0 the largest; an empty list gives 0.
double percentile(std::vector<qint64> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))]);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A feed count below 1, or an argument that is not a number, becomes 1; the item count is at
  // least 0.
  const int feeds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;
  const int items = argc > 2 ? std::max(0, QByteArray(argv[2]).toInt()) : 1000;

  QThread serverThread;
  FeedServer server;
  server.moveToThread(&serverThread);
  serverThread.start();
  // Blocks until listen has run on the server thread, so the port is known before prepare writes
  // it into the feed URLs.
  QMetaObject::invokeMethod(
      &server, [&server] { server.listen(); }, Qt::BlockingQueuedConnection);

  QTemporaryDir home;
  prepare(home.path(), feeds, items, server.port());
  std::printf("%d feeds x %d stored items, %d new items each\n", feeds, items, kNewItems);

  StderrMessages messages;
  AppContext context(AppPaths(home.path(), QCoreApplication::applicationDirPath()),
                     UserStore(home.path() + "/settings"), messages);
  context.userStore.setUserValue("Settings", "Language", "English");
  context.userStore.setUserValue("Settings", "showHelp", "0");
  context.settings.SetConfirmClose(false);
  DesktopPlatform platform;
  frmMain window(context, platform);
  window.Form_Load();
  window.show();
  // Building the index is waited out first, so it does not count as probe lateness.
  QElapsedTimer settle;
  settle.start();
  while (window.reading()->counts().building()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  std::printf("index built from the stores in %lld ms\n", static_cast<long long>(settle.elapsed()));

  // The probe: how late each tick comes after the one before, less its interval.
  std::vector<qint64> late;
  QElapsedTimer clock;
  QTimer probe;
  probe.setInterval(kProbeMs);
  probe.setTimerType(Qt::PreciseTimer);
  // Since the clock starts just before the probe, starting at 0 makes the first gap about one
  // interval.
  qint64 last = 0;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    // The gap since the last tick, less the 10 ms interval, floored at 0: ticks at 10 and 47 ms
    // give 47 - 10 - 10 = 27 ms.
    late.push_back(std::max<qint64>(0, now - last - kProbeMs));
    last = now;
  });

  clock.start();
  probe.start();
  window.reading()->updateAll();
  while (window.reading()->updating()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // Covers the whole update, from the call until updating() turns false.
  const qint64 took = clock.elapsed();
  probe.stop();

  std::printf("Update All: %lld ms for %d feeds\n", static_cast<long long>(took), feeds);
  std::printf("event loop late by: longest %.0f ms, 99th percentile %.0f ms, median %.0f ms (%zu probes)\n",
              percentile(late, 1.0), percentile(late, 0.99), percentile(late, 0.5), late.size());
  // The thread is stopped and joined before main returns, since destroying a running QThread
  // aborts the program.
  serverThread.quit();
  serverThread.wait();
  return 0;
}
