/*
 * Drives the scheduler dialog frmScheduler through its widgets and slots, and checks what it
 * shows, asks and saves. Harness writes a three-feed database into a temporary home, counts calls
 * of the settings' scheduler-saved handler as rearms, and reloads saved scheduler settings into a
 * fresh mSettings. ScriptedMessages records every message box and supplies the yes/no answers
 * queued before a question. Each test builds its own Harness and dialog, so no state carries over
 * between tests. Saving writes the application configuration file; tests that cancel or fail
 * validation check that the file was never created and no rearm happened.
 */
#include "app/AppContext.h"
#include "scheduler/ui/frmScheduler.h"
#include "support/AppFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tidewell;
using tidewell::test::AppFixture;
using tidewell::test::ScriptedMessages;
using tidewell::test::TempHome;

namespace {

// Ids of the three feeds in kDatabase; source rows are looked up by matching these against their
// key role.
const QString kDaily = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString kGadgets = QStringLiteral("66666666-7777-8888-9999-AAAAAAAAAAAA");
const QString kTalk = QStringLiteral("BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF");

// Two categories, with Tech written before News, and each feed carrying a type attribute; the file
// order lets the first test show that categories are sorted by name.
const QByteArray kDatabase =
    "<categories>"
    "<category name=\"Tech\"><feed name=\"Gadgets\" type=\"1\" id=\"66666666-7777-8888-9999-AAAAAAAAAAAA\">"
    "http://127.0.0.1/gadgets.xml</feed>"
    "<feed name=\"Tide Talk\" type=\"2\" id=\"BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF\">http://127.0.0.1/talk.xml</feed>"
    "</category>"
    "<category name=\"News\"><feed name=\"Daily\" type=\"0\" id=\"11111111-2222-3333-4444-555555555555\">"
    "http://127.0.0.1/daily.xml</feed></category>"
    "</categories>";

// The confirmation text shown after a successful save.
const QString kSaved = QStringLiteral("Scheduler Settings are Successfully saved to Application Configuration file!");

// Shared setup for every test; home, context and messages come from AppFixture.
struct Harness : AppFixture {
  Harness() {
    home.write(QStringLiteral("feeds.fdb"), kDatabase);
    // Each save that reaches the settings bumps rearms, so tests can tell that a save happened
    // without reading the file.
    context.settings.setSchedulerSavedHandler([this] { ++rearms; });
  }
  // Finds the source row whose key role holds the given feed id, or nullptr when no row matches.
  QTreeWidgetItem* source(frmScheduler& d, const QString& key) {
    for (int i = 0; i < d.lstSources()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = d.lstSources()->topLevelItem(i);
      if (item->data(0, frmScheduler::kKeyRole).toString() == key) return item;
    }
    return nullptr;
  }
  // Adds a feed the way a user would: select its source row, then run the double-click slot.
  void add(frmScheduler& d, const QString& key) {
    d.lstSources()->setCurrentItem(source(d, key));
    d.lstSources_DblClick();
  }
  // Reads the saved settings back from disk; the load status is discarded and callers compare
  // fields only.
  mSettings reloaded() {
    mSettings s(context.paths, messages);
    [[maybe_unused]] const Status loaded = s.LoadSchedulerSettings(true);
    return s;
  }
  int rearms = 0;
};

// Column-0 texts of the top-level rows, in display order.
QStringList texts(QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
  return out;
}

}  // namespace

class frmSchedulerTest : public QObject {
  Q_OBJECT

 private slots:
  // Fresh dialog: source order, combo contents, and how the enable and notify checkboxes switch
  // the widgets that depend on them.
  void opensWithTheTreeOrderAndMatchingStates() {
    Harness h;
    frmScheduler dialog(h.context);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scheduler"));
    // Categories by name, feeds in file order: News first.
    QCOMPARE(texts(dialog.lstSources()), (QStringList{"Daily", "Gadgets", "Tide Talk"}));
    QCOMPARE(dialog.lstSources()->headerItem()->text(0), QStringLiteral("Feed Source"));
    // Seven interval choices, with index 6 being three hours.
    QCOMPARE(dialog.cmbInterval()->count(), 7);
    QCOMPARE(dialog.cmbInterval()->itemText(6), QStringLiteral("Every 3 Hour"));
    // Fresh settings: scheduler off, notification on, no interval.
    QVERIFY(!dialog.chkEnableScheduler()->isChecked());
    // Both option containers follow the enable checkbox, which is off at the start.
    QVERIFY(!dialog.fmContainer(0)->isEnabled());
    QVERIFY(!dialog.fmContainer(1)->isEnabled());
    QVERIFY(dialog.chkNotify()->isChecked());
    // isEnabledTo checks the sound box relative to its container, because the container itself is
    // disabled at this point.
    QVERIFY(dialog.chkSound()->isEnabledTo(dialog.fmContainer(1)));
    QCOMPARE(dialog.cmbInterval()->currentIndex(), -1);

    dialog.chkEnableScheduler()->click();
    QVERIFY(dialog.fmContainer(0)->isEnabled());
    QVERIFY(dialog.fmContainer(1)->isEnabled());
    // Notify gates the sound option: unticking it disables sound, and ticking it again restores
    // it.
    dialog.chkNotify()->click();
    QVERIFY(!dialog.chkSound()->isEnabled());
    dialog.chkNotify()->click();
    QVERIFY(dialog.chkSound()->isEnabled());
  }

  // Adding the same feed twice leaves one row and shows one warning; removing asks first and
  // removes only on Yes.
  void addsOnceAndRemovesAfterTheQuestion() {
    Harness h;
    frmScheduler dialog(h.context);
    h.add(dialog, kGadgets);
    h.add(dialog, kGadgets);
    QCOMPARE(texts(dialog.lstSchedule()), QStringList{"Gadgets"});
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("Source already in Schedule List!")});
    QCOMPARE(h.messages.last().text, QStringLiteral("Selected Source is already added to the Schedule List."));

    h.messages.clear();
    dialog.lstSchedule()->setCurrentItem(dialog.lstSchedule()->topLevelItem(0));
    dialog.lstSchedule_DblClick();  // answered No
    QCOMPARE(texts(dialog.lstSchedule()), QStringList{"Gadgets"});
    QCOMPARE(h.messages.last().text, QStringLiteral("Are you sure you want to Remove \"Gadgets\" from Schedule List?"));
    QCOMPARE(h.messages.last().title, QStringLiteral("Remove from Schedule List?"));
    // Queues a Yes for the next question, so this double-click removes the row.
    h.messages.answerYesNo(true);
    dialog.lstSchedule_DblClick();
    QVERIFY(texts(dialog.lstSchedule()).isEmpty());
    // Nothing selected in an empty list: nothing asked.
    h.messages.clear();
    dialog.lstSchedule_DblClick();
    QVERIFY(h.messages.empty());
  }

  // Several feeds at once: those not listed yet are added in the list's
  // order; several listed ones go after one question.
  void addsAndRemovesSeveralAtOnce() {
    Harness h;
    frmScheduler dialog(h.context);
    dialog.chkEnableScheduler()->click();
    h.add(dialog, kGadgets);
    QTreeWidget* sources = dialog.lstSources();
    sources->selectAll();
    // Return on the source tree acts on every selected row, like the double-click slot.
    QTest::keyClick(sources, Qt::Key_Return);
    // Gadgets keeps its first place; the rest follow in source-list order, Daily before Tide Talk.
    QCOMPARE(texts(dialog.lstSchedule()), (QStringList{"Gadgets", "Daily", "Tide Talk"}));
    QVERIFY(h.messages.empty());  // Gadgets, already listed, is passed over

    QTreeWidget* schedule = dialog.lstSchedule();
    // Rows 0 and 2 are selected, Gadgets and Tide Talk, leaving Daily.
    schedule->setCurrentItem(schedule->topLevelItem(0));
    schedule->topLevelItem(2)->setSelected(true);
    h.messages.answerYesNo(true);
    dialog.lstSchedule_DblClick();
    // Several rows get one question with their count instead of one question per feed.
    QCOMPARE(h.messages.last().text,
             QStringLiteral("Are you sure you want to Remove these 2 feeds from Schedule List?"));
    QCOMPARE(h.messages.last().title, QStringLiteral("Remove from Schedule List?"));
    QCOMPARE(texts(schedule), QStringList{"Daily"});
  }

  // OK checks in a fixed order: empty list first, then missing interval, then a confirmation when
  // disabling. None of these paths saves.
  void okValidatesInOrder() {
    Harness h;
    frmScheduler dialog(h.context);
    dialog.chkEnableScheduler()->setChecked(true);
    dialog.btnOK()->click();  // empty list before the interval
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("No Sources Selected!")});
    h.add(dialog, kDaily);
    dialog.btnOK()->click();
    QCOMPARE(h.messages.last().title, QStringLiteral("Execution Frequency?"));
    QCOMPARE(h.messages.last().text, QStringLiteral("Please set Schedule Execution Interval."));
    // Unticking enable makes OK ask before saving; with no Yes queued, the dialog stays open.
    dialog.chkEnableScheduler()->setChecked(false);
    dialog.btnOK()->click();  // disabling answered No: stays open
    QCOMPARE(h.messages.last().title, QStringLiteral("Disable Scheduler?"));
    // No config file and no rearm: nothing was saved through any refused path.
    QVERIFY(!QFile::exists(h.context.settings.configFile()));
    QCOMPARE(h.rearms, 0);
    QVERIFY(dialog.result() != QDialog::Accepted);
  }

  // With the scheduler left off, Yes to the disable question still saves the list, interval and
  // sound choice.
  void disabledSchedulerStillSavesWhatIsShown() {
    Harness h;
    frmScheduler dialog(h.context);
    h.add(dialog, kTalk);
    dialog.cmbInterval()->setCurrentIndex(3);
    dialog.chkSound()->setChecked(true);
    h.messages.answerYesNo(true);
    dialog.btnOK()->click();
    QCOMPARE(h.messages.last().text, kSaved);
    QCOMPARE(h.rearms, 1);
    const mSettings s = h.reloaded();
    QCOMPARE(s.schedulerEnabled, qint16(0));
    QCOMPARE(s.interval, qint16(3));
    QCOMPARE(s.playSound, qint16(1));
    QCOMPARE(s.scheduleList.size(), 1);
    // The entry's type comes from the database, where Tide Talk has type 2.
    QCOMPARE(s.scheduleList[0].feedType, qint16(2));
  }

  // Saves through one dialog, reloads from disk, then opens a second dialog on the same context to
  // show that the state is restored from the file.
  void roundTripThroughAppCfg() {
    Harness h;
    {
      frmScheduler dialog(h.context);
      dialog.chkEnableScheduler()->setChecked(true);
      h.add(dialog, kGadgets);
      h.add(dialog, kDaily);
      dialog.cmbInterval()->setCurrentIndex(5);
      dialog.chkNotify()->setChecked(false);
      dialog.btnOK()->click();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      // Exactly one message box: with the scheduler enabled, OK asks no question before saving.
      QCOMPARE(h.messages.titles().size(), 1);
    }
    const mSettings s = h.reloaded();
    QCOMPARE(s.schedulerEnabled, qint16(1));
    QCOMPARE(s.interval, qint16(5));
    QCOMPARE(s.notify, qint16(0));
    QCOMPARE(s.playSound, qint16(0));
    // Sound stays off, and the sound file falls back to the settings' default.
    QCOMPARE(s.soundFile, h.context.settings.defaultSoundFile());
    QCOMPARE(s.scheduleList.size(), 2);
    // The first entry keeps the database's URL, type 1, id and name; its first field is left
    // empty.
    QCOMPARE(s.scheduleList[0],
             (ScheduleEntry{QString(), QStringLiteral("http://127.0.0.1/gadgets.xml"), 1, kGadgets, "Gadgets"}));
    QCOMPARE(s.scheduleList[1].feedId, kDaily);
    QCOMPARE(s.scheduleList[1].feedType, qint16(0));

    frmScheduler again(h.context);
    QVERIFY(again.chkEnableScheduler()->isChecked());
    QVERIFY(again.fmContainer(0)->isEnabled());
    QVERIFY(!again.chkNotify()->isChecked());
    QVERIFY(!again.chkSound()->isEnabled());
    QCOMPARE(again.cmbInterval()->currentIndex(), 5);
    QCOMPARE(texts(again.lstSchedule()), (QStringList{"Gadgets", "Daily"}));
    QCOMPARE(again.lstSchedule()->topLevelItem(0)->data(0, frmScheduler::kImageRole).toInt(), 4);

    // Everything removed and the scheduler off: a section without entries.
    h.messages.answerYesNo(true);
    // Three Yes answers: one for each of the two removals and one for the disable question on OK.
    h.messages.answerYesNo(true);
    h.messages.answerYesNo(true);
    for (int i = 0; i < 2; ++i) {
      again.lstSchedule()->setCurrentItem(again.lstSchedule()->topLevelItem(0));
      again.lstSchedule_DblClick();
    }
    again.chkEnableScheduler()->setChecked(false);
    again.btnOK()->click();
    QCOMPARE(again.result(), int(QDialog::Accepted));
    const QByteArray cfg = h.home.read(QStringLiteral("AppCfg.cfg"));
    // No s_1 key: the saved section holds no entry once the list is emptied.
    QVERIFY(!cfg.contains("s_1"));
    QVERIFY(h.reloaded().scheduleList.isEmpty());
  }

  // Cancel discards the edits: no file is written, there is no rearm, and the shared settings'
  // list is untouched.
  void cancelLeavesEverything() {
    Harness h;
    frmScheduler dialog(h.context);
    dialog.chkEnableScheduler()->setChecked(true);
    h.add(dialog, kDaily);
    dialog.btnCancel()->click();
    QVERIFY(!QFile::exists(h.context.settings.configFile()));
    QCOMPARE(h.rearms, 0);
    QVERIFY(h.context.settings.scheduleList.isEmpty());
  }
};

// QTEST_MAIN supplies main and the application object the widgets need; the moc include builds the
// slots of the QObject test class.
QTEST_MAIN(frmSchedulerTest)
#include "frmSchedulerTest.moc"
