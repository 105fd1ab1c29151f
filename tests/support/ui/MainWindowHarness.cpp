/*
 * Builds a throw-away profile for main-window tests: the constructor writes language and help
 * settings and a feeds.fdb made from the given feeds, then restart creates, loads and shows
 * frmMain. restart waits until the window is active and its item index is built. The remaining
 * methods reach into that window's tree, status panel and reading controller. Because window
 * points into context and home, it is reset before they are destroyed.
 */
#include "support/ui/MainWindowHarness.h"

#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "feeddb/ui/CategoryTreeWidget.h"
#include "feeddb/ui/TreeCounts.h"
#include "scheduler/mScheduler.h"

#include <QFile>
#include <QLabel>
#include <QtTest>

namespace tidewell::test {

namespace {

// HTML escaping also turns quotes into entities, so the result is safe inside the double-quoted
// name attribute as well as in element text.
QByteArray escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

}  // namespace

MainWindowHarness::MainWindowHarness(const QList<HarnessFeed>& feeds, const QString& language)
    : context(home.paths(), home.userStore(), messages) {
  context.userStore.setUserValue(QStringLiteral("Settings"), QStringLiteral("Language"), language);
  context.userStore.setUserValue(QStringLiteral("Settings"), QStringLiteral("showHelp"), QStringLiteral("0"));
  context.settings.SetConfirmClose(false);
  // Categories keep their order of first appearance; feeds in categories A, B, A give the list A,
  // B, and A's element then holds both A feeds.
  QStringList categories;
  for (const HarnessFeed& feed : feeds) {
    if (!categories.contains(feed.category)) categories << feed.category;
  }
  QByteArray fdb = "<categories>";
  for (const QString& category : categories) {
    fdb += "<category name=\"" + escaped(category) + "\">";
    for (const HarnessFeed& feed : feeds) {
      if (feed.category != category) continue;
      fdb += "<feed name=\"" + escaped(feed.name) + "\" type=\"" + QByteArray::number(feed.type) + "\" id=\"" +
             feed.id.toUtf8() + "\">" + escaped(feed.url) + "</feed>";
    }
    fdb += "</category>";
  }
  fdb += "</categories>";
  home.write(QStringLiteral("feeds.fdb"), fdb);
  restart();
}

void MainWindowHarness::restart() {
  // The old window goes first, so two windows never work on the same folder at once.
  window.reset();
  window = std::make_unique<frmMain>(context, platform);
  window->resize(1100, 700);
  window->Form_Load();
  // Every connectivity check answers yes, so only the feeds' servers decide the outcome.
  window->scheduler().setConnectivityTest([] { return true; });
  window->show();
  // Keys that are the window's shortcuts reach only the active window.
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) qWarning("the main window never became active");
  // qWaitFor gives up after its default five seconds, and qFatal then ends the whole test run.
  if (!QTest::qWaitFor([this] { return !window->reading()->counts().building(); })) {
    qFatal("the item index was never built");
  }
}

MainWindowHarness::~MainWindowHarness() {
  // The window's checks end before the folder goes.
  window.reset();
}

QByteArray MainWindowHarness::fixture(const QString& name) {
  QFile file(TempHome::testDataDir() + QStringLiteral("/ui/feeds/") + name);
  // A missing fixture aborts the run rather than returning empty bytes.
  if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
  return file.readAll();
}

QString MainWindowHarness::feedId(int number) {
  // The number is zero-padded to 12 decimal digits; 42 gives
  // "00000000-0000-0000-0000-000000000042".
  return QStringLiteral("00000000-0000-0000-0000-%1").arg(number, 12, 10, QLatin1Char('0'));
}

QString MainWindowHarness::status() const { return window->statusPanel(1)->text(); }

bool MainWindowHarness::updateAll() {
  ReadingController* reading = window->reading();
  reading->updateAll();
  // When updateAll started no update at all, this returns false at once without waiting.
  if (!reading->updating()) return false;
  // Waits at most 30 seconds for the update to end.
  return QTest::qWaitFor([reading] { return !reading->updating(); }, 30000);
}

CategoryTreeWidget* MainWindowHarness::tree() const { return window->tvCategories(); }

QTreeWidgetItem* MainWindowHarness::node(const QString& key) const { return tree()->findKey(key); }

}  // namespace tidewell::test
