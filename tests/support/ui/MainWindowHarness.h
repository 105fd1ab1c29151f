#pragma once

#include "app/AppContext.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/ui/FakePlatform.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QTreeWidgetItem;

namespace tidewell {
class CategoryTreeWidget;
class frmMain;
}  // namespace tidewell

namespace tidewell::test {

// One feed of the harness's feeds.fdb.
struct HarnessFeed {
  QString category;
  QString name;
  QString id;
  QString url;
  int type = 0;  // RSS
};

// The main window as a daily reader meets it: a throw-away application
// folder whose feeds.fdb holds the given feeds (in order, categories as they
// first appear), the language chosen, no help file and no close question,
// the window loaded and shown, and the item index built. Connectivity
// always answers yes, so the feeds' own servers decide what a check finds.
class MainWindowHarness {
 public:
  explicit MainWindowHarness(const QList<HarnessFeed>& feeds, const QString& language = QStringLiteral("English"));
  ~MainWindowHarness();

  // A fixture of tests/data/ui/feeds.
  static QByteArray fixture(const QString& name);
  // A feed id whose last digits are number ("00000000-0000-0000-0000-000000000007").
  static QString feedId(int number);
  // What the first status panel shows.
  QString status() const;
  // A new window over the same folder, as the next start of the program.
  void restart();
  // Update All (F5) and the wait for its end; false when it never ended.
  bool updateAll();

  CategoryTreeWidget* tree() const;
  QTreeWidgetItem* node(const QString& key) const;

  TempHome home;
  ScriptedMessages messages;
  FakePlatform platform;
  AppContext context;
  std::unique_ptr<frmMain> window;
};

}  // namespace tidewell::test
