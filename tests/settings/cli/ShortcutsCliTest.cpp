/*
 * Runs the tidewell-cli shortcuts command as a separate process in a temporary home, and checks
 * its listings, the [keys] section it writes to AppCfg.cfg, and its refusals. cli() adds --home
 * and the shortcuts verb to every call. lineOf picks one command's object out of a JSON listing
 * that holds one object per line.
 */
#include "support/TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using tidewell::test::TempHome;

namespace {

// exitCode stays -1 when the run times out and becomes -2 after a crash.
struct CliResult {
  int exitCode = -1;
  QString out;
  QString err;
};

class ShortcutsCliTest : public ::testing::Test {
 protected:
  CliResult cli(const QStringList& args) {
    QProcess process;
    process.start(TempHome::binDir() + QStringLiteral("/tidewell-cli"),
                  QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("shortcuts")} + args);
    CliResult run;
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  // The JSON line of one command in a listing.
  static QJsonObject lineOf(const QString& out, const QString& command) {
    // Scans line by line and returns an empty object when no line names the command, so lookups on
    // the result give empty strings.
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
      if (object.value(QStringLiteral("command")).toString() == command) return object;
    }
    return {};
  }

  TempHome home;
};

// A changed key is kept in AppCfg.cfg's own section and listed; the shipped
// one comes back with reset.
TEST_F(ShortcutsCliTest, SetListsAndResets) {
  CliResult listed = cli({QStringLiteral("list"), QStringLiteral("--json")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  EXPECT_EQ(lineOf(listed.out, QStringLiteral("mnuFeedsSearch")).value(QStringLiteral("key")).toString(),
            QStringLiteral("Ctrl+F"));
  EXPECT_EQ(lineOf(listed.out, QStringLiteral("mnuFeedsSearch")).value(QStringLiteral("caption")).toString(),
            QStringLiteral("Search All Items..."));

  // The key is given in lower case and stored in Qt's normal form, Ctrl+Shift+K.
  CliResult set = cli({QStringLiteral("set"), QStringLiteral("mnuFeedsSearch"), QStringLiteral("ctrl+shift+k")});
  ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
  EXPECT_TRUE(home.read(QStringLiteral("AppCfg.cfg")).contains("[keys]"));
  EXPECT_TRUE(home.read(QStringLiteral("AppCfg.cfg")).contains("mnuFeedsSearch=Ctrl+Shift+K"));
  listed = cli({QStringLiteral("list")});
  // The plain listing is tab-separated: command, key, caption.
  EXPECT_TRUE(listed.out.contains(QStringLiteral("mnuFeedsSearch\tCtrl+Shift+K\tSearch All Items...\n")));

  // reset restores the shipped key and removes the override line from the file.
  CliResult reset = cli({QStringLiteral("reset"), QStringLiteral("--json")});
  ASSERT_EQ(reset.exitCode, 0) << reset.err.toStdString();
  EXPECT_EQ(lineOf(reset.out, QStringLiteral("mnuFeedsSearch")).value(QStringLiteral("key")).toString(),
            QStringLiteral("Ctrl+F"));
  EXPECT_FALSE(home.read(QStringLiteral("AppCfg.cfg")).contains("mnuFeedsSearch="));
}

// What the window refuses is refused here too, and the file stays as it was.
TEST_F(ShortcutsCliTest, RefusesConflictsAndUnknowns) {
  struct Case {
    QStringList args;
    const char* says;
  };
  // A key already bound to another command, an unknown command and a two-key sequence are each
  // refused with 1, with the quoted reason on standard error.
  const Case cases[] = {
      {{QStringLiteral("set"), QStringLiteral("mnuFeedsSearch"), QStringLiteral("F5")},
       "already the key of mnuFeedsUpdateAll"},
      {{QStringLiteral("set"), QStringLiteral("mnuNothing"), QStringLiteral("F7")}, "there is no command mnuNothing"},
      {{QStringLiteral("set"), QStringLiteral("mnuFeedsSearch"), QStringLiteral("Ctrl+K, Ctrl+L")}, "is not a key"},
  };
  for (const Case& c : cases) {
    const CliResult run = cli(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.says;
    EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
  }
  // No refused set created a [keys] section.
  EXPECT_FALSE(home.read(QStringLiteral("AppCfg.cfg")).contains("[keys]"));
}

}  // namespace
