/*
 * Runs the tidewell-cli binary as a separate process against a temporary home and checks its
 * config and schedule commands through exit codes, output and the AppCfg.cfg file they write.
 * Before each test the fixture writes a feed database of three feeds, one of each type 0, 1 and 2.
 * cli() prefixes every call with --home, and loaded() reads the scheduler section back through
 * mSettings. In these cases, 2 marks a malformed command and 1 a refused value. The tests also
 * compare the file the CLI writes with what mSettings and mINI themselves read and write.
 */
#include "core/mINI.h"
#include "settings/mSettings.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace tidewell;
using tidewell::test::TempHome;

namespace {

// Result of one CLI run; exitCode stays -1 when the process does not finish.
struct CliRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Ids of the three feeds in the fixture's database, one per feed type.
const QString kRss = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString kAtom = QStringLiteral("22222222-2222-2222-2222-222222222222");
const QString kPodcast = QStringLiteral("33333333-3333-3333-3333-333333333333");

class ConfigCliTest : public ::testing::Test {
 protected:
  ConfigCliTest() {
    // The ampersand is escaped in the XML; the schedule listing below shows the name unescaped as
    // Atom & Co.
    home.write(
        QStringLiteral("feeds.fdb"),
        "<categories><category name=\"News\">"
        "<feed name=\"Local News\" type=\"0\" id=\"11111111-1111-1111-1111-111111111111\">http://127.0.0.1/rss</feed>"
        "<feed name=\"Atom &amp; Co\" type=\"1\" "
        "id=\"22222222-2222-2222-2222-222222222222\">http://127.0.0.1/atom</feed>"
        "</category><category name=\"Talk\">"
        "<feed name=\"Pod\" type=\"2\" id=\"33333333-3333-3333-3333-333333333333\">http://127.0.0.1/pod</feed>"
        "</category></categories>");
  }

  CliRun cli(const QStringList& args) {
    QProcess process;
    process.start(TempHome::binDir() + QStringLiteral("/tidewell-cli"),
                  QStringList{QStringLiteral("--home"), home.path()} + args);
    CliRun run;
    // A run that does not finish within 60 seconds returns exitCode -1 and no output.
    if (!process.waitForFinished(60000)) return run;
    // A crash is reported as -2 instead of an exit code that only a normal exit defines.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  mSettings loaded() {
    mSettings settings(home.paths(), messages);
    // A failed load marks the test failed but still returns the settings, so callers go on
    // comparing fields.
    EXPECT_TRUE(settings.LoadSchedulerSettings(true));
    return settings;
  }

  TempHome home;
  tidewell::test::ScriptedMessages messages;
};

TEST_F(ConfigCliTest, ConfigGetAndSetGoThroughTheIniLayer) {
  // Section and key names are matched regardless of case: set as app/mins, read back as APP/Mins.
  EXPECT_EQ(cli({"config", "set", "app", "mins", "0"}).exitCode, 0);
  CliRun got = cli({"config", "get", "APP", "Mins"});
  EXPECT_EQ(got.exitCode, 0);
  EXPECT_EQ(got.out, QStringLiteral("0\n"));

  // A value with a line break is stored escaped and read back whole.
  EXPECT_EQ(cli({"config", "set", "misc", "note", "one\ntwo"}).exitCode, 0);
  // The stored form replaces the line break with an escape marker, and reading it back gives CR
  // LF.
  EXPECT_TRUE(home.read(QStringLiteral("AppCfg.cfg")).contains("note=one%%&&Chr(13)&&%%two"));
  EXPECT_EQ(cli({"config", "get", "misc", "note"}).out, QStringLiteral("one\r\ntwo\n"));

  // A key that was never written exits 1 and says so on standard error.
  const CliRun missing = cli({"config", "get", "app", "nothing"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("not set")));
  struct Case {
    QStringList args;
    int exitCode;
  };
  // Wrong argument counts, an unknown verb or an empty section give 2; a key containing '=' gives
  // 1.
  const Case bad[] = {{{"config"}, 2},
                      {{"config", "get", "app"}, 2},
                      {{"config", "set", "app", "x"}, 2},
                      {{"config", "drop", "app", "x"}, 2},
                      {{"config", "set", "", "x", "1"}, 2},
                      {{"config", "set", "app", "a=b", "1"}, 1}};
  for (const Case& c : bad) EXPECT_EQ(cli(c.args).exitCode, c.exitCode) << c.args.join(' ').toStdString();
}

// The theme is a word the program knows: written as the settings dialog
// writes it, anything else refused before it reaches the file.
TEST_F(ConfigCliTest, ThemeTakesOnlyTheWordsTheProgramReads) {
  // Surrounding spaces and upper case are normalised before writing.
  EXPECT_EQ(cli({"config", "set", "app", "theme", " Dark "}).exitCode, 0);
  EXPECT_TRUE(home.read(QStringLiteral("AppCfg.cfg")).contains("theme=dark"));
  mSettings settings(home.paths(), messages);
  // The autostart folder is pointed inside the temporary home before the app settings are loaded.
  settings.setAutostartFolder(home.file(QStringLiteral("autostart")));
  settings.LoadAppSettings();
  EXPECT_EQ(settings.theme, AppTheme::Dark);

  const CliRun refused = cli({"config", "set", "app", "theme", "blue"});
  EXPECT_EQ(refused.exitCode, 1);
  // The refusal lists the accepted words, and the file still holds the earlier value.
  EXPECT_TRUE(refused.err.contains(QStringLiteral("system, light, dark")));
  EXPECT_TRUE(home.read(QStringLiteral("AppCfg.cfg")).contains("theme=dark"));

  // The dialog's save writes the key only once it differs from the file.
  settings.theme = AppTheme::System;
  ASSERT_TRUE(settings.SaveAppSettings(false));
  settings.LoadAppSettings();
  EXPECT_EQ(settings.theme, AppTheme::System);
  EXPECT_TRUE(home.read(QStringLiteral("AppCfg.cfg")).contains("theme=system"));
}

TEST_F(ConfigCliTest, ScheduleCommandsEditTheSchedulerSection) {
  // Adding is by feed id; the entry takes its URL, type and name from the database.
  EXPECT_EQ(cli({"schedule", "add", kRss}).exitCode, 0);
  EXPECT_EQ(cli({"schedule", "add", kAtom}).exitCode, 0);
  EXPECT_EQ(cli({"schedule", "add", kPodcast}).exitCode, 0);

  const CliRun again = cli({"schedule", "add", kAtom});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(again.err.contains(QStringLiteral("Source already in Schedule List!")));
  // An id that is not in the database is refused with 1.
  EXPECT_EQ(cli({"schedule", "add", "44444444-4444-4444-4444-444444444444"}).exitCode, 1);

  const CliRun list = cli({"schedule", "list"});
  EXPECT_EQ(list.exitCode, 0);
  // List lines hold position, type, id, URL and name, tab-separated, in the order the feeds were
  // added.
  EXPECT_EQ(list.out, QStringLiteral("1\t0\t%1\thttp://127.0.0.1/rss\tLocal News\n"
                                     "2\t1\t%2\thttp://127.0.0.1/atom\tAtom & Co\n"
                                     "3\t2\t%3\thttp://127.0.0.1/pod\tPod\n")
                          .arg(kRss, kAtom, kPodcast));

  EXPECT_EQ(cli({"schedule", "remove", kAtom}).exitCode, 0);
  // Removing an id that is no longer in the list is refused.
  EXPECT_EQ(cli({"schedule", "remove", kAtom}).exitCode, 1);
  EXPECT_EQ(cli({"schedule", "enable", "--interval", "3"}).exitCode, 0);

  mSettings settings = loaded();
  ASSERT_EQ(settings.scheduleList.size(), 2);
  // After the atom entry is removed, the podcast moves up to the second slot.
  EXPECT_EQ(settings.scheduleList[1].feedId, kPodcast);
  EXPECT_EQ(settings.scheduleList[1].feedType, 2);
  EXPECT_EQ(settings.schedulerEnabled, 1);
  EXPECT_EQ(settings.interval, 3);
  mINI ini;
  ini.SetINIFile(home.paths().appCfg(), mSettings::kBufferSize);
  // Section keys come back NUL-separated, and entries are renumbered s_1, s_2 after the removal
  // instead of keeping s_3.
  EXPECT_EQ(ini.GetSectionKeys(QStringLiteral("schdl")).value(),
            QStringLiteral("ena|frq|alr|snd|sfl|s_1|s_2").replace(QLatin1Char('|'), QChar(0)));

  // What the CLI wrote is what the store itself would write for the same settings.
  const QByteArray written = home.read(QStringLiteral("AppCfg.cfg"));
  // Saving the loaded settings must leave the file byte for byte unchanged.
  ASSERT_TRUE(settings.SaveSchedulerSettings(false));
  EXPECT_EQ(home.read(QStringLiteral("AppCfg.cfg")), written);

  // Disabling keeps both the interval and the list.
  EXPECT_EQ(cli({"schedule", "disable"}).exitCode, 0);
  mSettings disabled = loaded();
  EXPECT_EQ(disabled.schedulerEnabled, 0);
  EXPECT_EQ(disabled.interval, 3);
  EXPECT_EQ(disabled.scheduleList.size(), 2);
  // Enabling again keeps the stored interval when none is given.
  EXPECT_EQ(cli({"schedule", "enable"}).exitCode, 0);
  EXPECT_EQ(loaded().schedulerEnabled, 1);
}

TEST_F(ConfigCliTest, ScheduleRefusesWhatTheDialogRefuses) {
  // Enabling with an empty list is refused under the dialog's title, even with a valid interval.
  const CliRun empty = cli({"schedule", "enable", "--interval", "0"});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_TRUE(empty.err.contains(QStringLiteral("No Sources Selected!")));

  EXPECT_EQ(cli({"schedule", "add", kRss}).exitCode, 0);
  const CliRun noInterval = cli({"schedule", "enable"});
  EXPECT_EQ(noInterval.exitCode, 1);
  EXPECT_TRUE(noInterval.err.contains(QStringLiteral("Execution Frequency?")));

  // Out-of-range or non-numeric intervals are usage errors with 2, as is an unknown subcommand;
  // valid indices stop at 6.
  for (const char* index : {"7", "-1", "x"}) {
    EXPECT_EQ(cli({"schedule", "enable", "--interval", index}).exitCode, 2) << index;
  }
  EXPECT_EQ(cli({"schedule", "frobnicate"}).exitCode, 2);
  // None of the refused commands enabled the scheduler.
  EXPECT_EQ(loaded().schedulerEnabled, 0);

  // A damaged list is reported and never saved back shortened.
  home.write(QStringLiteral("AppCfg.cfg"),
             "[schdl]\ns_1=0\x05"
             "A\x05http://a/\x05One\ns_3=0\x05"
             "C\x05http://c/\x05Three\n");
  // The list skips s_2 between s_1 and s_3; loading reports an error, and add exits 1 without
  // rewriting the file.
  const QByteArray damaged = home.read(QStringLiteral("AppCfg.cfg"));
  const CliRun add = cli({"schedule", "add", kPodcast});
  EXPECT_EQ(add.exitCode, 1);
  EXPECT_TRUE(add.err.contains(QStringLiteral("LoadSchedulerSettings Function")));
  EXPECT_EQ(home.read(QStringLiteral("AppCfg.cfg")), damaged);
}

}  // namespace
