#include "app/AppContext.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ReadingController.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmSearch.h"
#include "app/ui/frmShortcuts.h"
#include "support/AppFixture.h"
#include "support/ScriptedMessages.h"
#include "support/ui/FakePlatform.h"

#include <QAction>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace tidewell;
using tidewell::test::AppFixture;

namespace {

struct Harness : AppFixture {
  Harness() {
    context.userStore.setUserValue("Settings", "Language", "English");
    context.userStore.setUserValue("Settings", "showHelp", "0");
    context.settings.SetConfirmClose(false);
  }
  std::unique_ptr<frmMain> start() {
    auto window = std::make_unique<frmMain>(context, platform);
    window->Form_Load();
    return window;
  }
  // Opens Tools -> Keyboard Shortcuts..., gives command the key typed and
  // answers with OK; the dialog's messages are recorded by the fixture.
  void chooseKey(frmMain& window, const QString& command, const QKeySequence& key) {
    platform.onModal = [command, key](QDialog& dialog) {
      auto& shortcuts = static_cast<frmShortcuts&>(dialog);
      if (!shortcuts.select(command)) return static_cast<int>(QDialog::Rejected);
      shortcuts.txtKey()->setKeySequence(key);
      shortcuts.btnSet()->click();
      shortcuts.btnOK()->click();
      return shortcuts.result();
    };
    window.menus().mnuToolsShortcuts->trigger();
  }

  tidewell::test::FakePlatform platform;
};

}  // namespace

class ShortcutsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A key the user gives a command works, is shown in its menu and is there
  // again after the program starts anew.
  void changedKeyWorksAndSurvivesARestart() {
    Harness h;
    {
      auto window = h.start();
      QAction* search = window->reading()->menus().mnuFeedsSearch;
      QCOMPARE(search->shortcut(), QKeySequence(QKeySequence::Find));
      h.chooseKey(*window, QStringLiteral("mnuFeedsSearch"), QKeySequence(QStringLiteral("Ctrl+K")));
      QCOMPARE(h.platform.modals, QStringList{QStringLiteral("frmShortcuts")});
      // The menu shows the action's key beside its text.
      QCOMPARE(search->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
      window->show();
      QVERIFY(QTest::qWaitForWindowActive(window.get()));
      QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
      QVERIFY(window->reading()->searchWindow() != nullptr);
      QTRY_VERIFY(window->reading()->searchWindow()->isVisible());
      window->reading()->searchWindow()->close();
    }
    auto again = h.start();
    QCOMPARE(again->reading()->menus().mnuFeedsSearch->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    // The item list's own keys follow the user's keys too.
    QCOMPARE(again->listCommandFor(QKeySequence(Qt::Key_S)), QStringLiteral("star"));
    h.chooseKey(*again, QStringLiteral("mnuFeedItemStar"), QKeySequence(QStringLiteral("Ctrl+J")));
    QCOMPARE(again->listCommandFor(QKeySequence(QStringLiteral("Ctrl+J"))), QStringLiteral("star"));
    QCOMPARE(again->listCommandFor(QKeySequence(Qt::Key_S)), QString());
  }

  // A key another command has is refused with a message, and nothing changes.
  void conflictIsRefused() {
    Harness h;
    auto window = h.start();
    h.chooseKey(*window, QStringLiteral("mnuFeedsSearch"), QKeySequence(Qt::Key_F5));
    QCOMPARE(h.messages.entries().size(), size_t(1));
    QCOMPARE(h.messages.last().title, QStringLiteral("Key in Use!"));
    QVERIFY(h.messages.last().text.contains(QStringLiteral("Update All Feeds")));
    QCOMPARE(window->reading()->menus().mnuFeedsSearch->shortcut(), QKeySequence(QKeySequence::Find));
    QCOMPARE(window->reading()->menus().mnuFeedsUpdateAll->shortcut(), QKeySequence(Qt::Key_F5));
  }
};

QTEST_MAIN(ShortcutsWindowTest)
#include "ShortcutsWindowTest.moc"
