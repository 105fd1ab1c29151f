// Prints how the desktop program copes with sizes users reach: the start-up
// to a visible main window with FEEDS feeds in the tree (default 10,000), and
// a feed of ITEMS stored items (default 100,000) opening in its viewer to a
// filled list. Each figure is taken in a fresh process (this program run
// again), so its peak memory is the run's own.
//
//   bin/bench_scale [FEEDS] [ITEMS]
#include "app/AppContext.h"
#include "app/ui/frmMain.h"
#include "core/StderrMessages.h"
#include "core/ui/DesktopPlatform.h"
#include "feeds/ui/ViewerHost.h"
#include "feeds/ui/frmViewFeed.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tidewell;

namespace {

// Five child processes per figure; the median is the third smallest.
constexpr int kRuns = 5;
// writeStore and openOnce share it, so the viewer opens exactly the store file written for it.
const QString kFeedId = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");

// Empty overrides, so the viewer's requests to its host do nothing.
class QuietHost : public ViewerHost {
 public:
  void refreshTabs() override {}
  void enableSendByEmail() override {}
  void popupItemMenu(const QPoint&) override {}
  void showEmailSettings() override {}
  void sendItemByEmail(const QString&, const QString&, const QString&, const QString&) override {}
};

// The process's peak resident memory so far, in MB.
double peakMb() {
  // On Linux this file exists; elsewhere it cannot be opened and 0 is returned.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // mid(6) drops "VmHWM:" and the first word after the spaces is kB: "VmHWM:   51200 kB" gives
    // 51200 / 1024 = 50 MB.
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  }
  return 0;
}

// Round-robin over 8 categories: category c holds feeds c, c + 8, and so on. Ids are the feed
// number as eight upper-case hex digits plus a fixed tail, so feed 255 gives 000000FF-...; type
// cycles 0 to 2. Returns false when the file cannot be opened or nothing is written.
bool writeDatabase(const QString& home, int feeds) {
  QByteArray db = "<categories>";
  for (int c = 0; c < 8; ++c) {
    db += "<category name=\"Category " + QByteArray::number(c) + "\">";
    for (int f = c; f < feeds; f += 8) {
      db += "<feed name=\"Feed " + QByteArray::number(f) + "\" type=\"" + QByteArray::number(f % 3) + "\" id=\"" +
            QStringLiteral("%1-1111-2222-3333-444444444444").arg(f, 8, 16, QLatin1Char('0')).toUpper().toUtf8() +
            "\">http://127.0.0.1:9/" + QByteArray::number(f) + ".xml</feed>";
    }
    db += "</category>";
  }
  QFile file(home + "/feeds.fdb");
  return file.open(QIODevice::WriteOnly) && file.write(db + "</categories>\n") > 0;
}

// The store as a check writes it, written as text straight away.
bool writeStore(const QString& home, int items) {
  QDir().mkpath(home + "/Data");
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  QByteArray store = "<data><items>";
  // About 330 bytes per item are reserved up front, so the long buffer is not regrown again and
  // again.
  store.reserve(static_cast<qsizetype>(items) * 330);
  for (int i = 0; i < items; ++i) {
    // Ids are i in hex, left-padded with zeros to 32 characters. Every third item (i % 3 == 0) has
    // status 0 and the rest 1. The date fields cycle with i: the month every 12 items, the day
    // from 10 to 27.
    store += "<item id=\"" + QByteArray::number(i, 16).rightJustified(32, '0') + "\" status=\"" +
             (i % 3 == 0 ? "0" : "1") + "\"><title>Item " + QByteArray::number(i) +
             " of the long feed</title><link>http://example.org/" + QByteArray::number(i) + "</link><date>20" +
             QByteArray::number(10 + i % 15) + "-" + kMonths[i % 12] + "-" + QByteArray::number(10 + i % 18) +
             "T08:00:00</date><desc>&lt;p&gt;A short body of the item.&lt;/p&gt;</desc><media/></item>";
  }
  QFile file(home + "/Data/" + kFeedId + ".fdb");
  return file.open(QIODevice::WriteOnly) && file.write(store + "</items><latest>20991231000000</latest></data>\n") > 0;
}

// One start-up, in this process: "ms peakMB".
int startOnce(const QString& home) {
  // Runs in a child process, and its one output line is what measure parses; any other text on
  // standard output would shift those fields.
  StderrMessages messages;
  AppContext context(AppPaths(home, QCoreApplication::applicationDirPath()), UserStore(home + "/settings"), messages);
  context.userStore.setUserValue("Settings", "Language", "English");
  context.userStore.setUserValue("Settings", "showHelp", "0");
  // The settings are written before the timer starts, so only the platform, window, Form_Load,
  // show and one event pass are timed.
  QElapsedTimer timer;
  timer.start();
  DesktopPlatform platform;
  frmMain window(context, platform);
  window.Form_Load();
  window.show();
  QCoreApplication::processEvents();
  std::printf("%.2f %.1f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6, peakMb());
  return 0;
}

// One opening of the long feed, in this process: "ms peakMB rows".
int openOnce(const QString& home) {
  StderrMessages messages;
  AppContext context(AppPaths(home, QCoreApplication::applicationDirPath()), UserStore(home + "/settings"), messages);
  QuietHost host;
  DesktopPlatform platform;
  FeedRecord feed;
  feed.id = kFeedId;
  feed.name = QStringLiteral("Long feed");
  frmViewFeed viewer(context, platform, host, feed);
  viewer.setCheckForNewItems(false);
  viewer.resize(1000, 700);
  viewer.show();
  viewer.tmrDelay().stop();
  QCoreApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  // isLoading() is waited out below, so the figure covers the whole fill, not just this call.
  viewer.LoadFeedData(true);
  while (viewer.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();  // the first rows painted
  // The third field is the row count, shown by measure as a check that the list was filled.
  std::printf("%.2f %.1f %d\n", static_cast<double>(timer.nsecsElapsed()) / 1e6, peakMb(),
              viewer.lstItems()->topLevelItemCount());
  return 0;
}

// Runs this program once per run and prints the median and worst.
void measure(const char* what, const QStringList& args, double budgetMs, double budgetMb) {
  std::vector<double> ms;
  std::vector<double> mb;
  QString extra;
  for (int run = 0; run < kRuns; ++run) {
    QProcess child;
    // Runs this same program with --start or --open and waits with no time limit. The child
    // inherits this process's environment, including the offscreen platform set in main.
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    // One run that prints fewer than two fields ends the whole figure, and nothing is reported for
    // it.
    if (fields.size() < 2) {
      std::printf("%s: the run failed\n", what);
      return;
    }
    ms.push_back(fields[0].toDouble());
    mb.push_back(fields[1].toDouble());
    // The row count shown is the one from the last run.
    if (fields.size() > 2) extra = QStringLiteral("   rows %1").arg(fields[2]);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(mb.begin(), mb.end());
  // Peak memory is the largest over all runs, not the median.
  std::printf("%-48s median %9.1f ms  worst %9.1f ms  peak %7.1f MB   (target < %.0f ms, < %.0f MB)%s\n", what,
              ms[ms.size() / 2], ms.back(), mb.back(), budgetMs, budgetMb, qPrintable(extra));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  // The child modes are checked first, so a child run never writes test folders.
  if (args.size() == 2 && args[0] == QLatin1String("--start")) return startOnce(args[1]);
  if (args.size() == 2 && args[0] == QLatin1String("--open")) return openOnce(args[1]);
  // An argument that is not a number gives 0.
  const int feeds = !args.isEmpty() ? args[0].toInt() : 10000;
  const int items = args.size() > 1 ? args[1].toInt() : 100000;

  QTemporaryDir treeHome;
  QTemporaryDir viewerHome;
  // Both folders live until main returns, so they outlast every child run.
  if (!writeDatabase(treeHome.path(), feeds) || !writeStore(viewerHome.path(), items)) {
    std::printf("cannot write the test folders\n");
    return 1;
  }
  measure(qPrintable(QStringLiteral("start-up to a visible window, %1 feeds").arg(feeds)),
          {QStringLiteral("--start"), treeHome.path()}, 1000, 300);
  measure(qPrintable(QStringLiteral("open a feed of %1 stored items").arg(items)),
          {QStringLiteral("--open"), viewerHome.path()}, 1000, 300);
  return 0;
}
