#include "support/TempHome.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using tidewell::test::TempHome;

// "tidewell --help" prints its usage and ends: no display is needed, no
// window starts, and a running program is not asked to show itself.
TEST(DesktopProgram, HelpPrintsUsageAndEnds) {
  for (const char* option : {"--help", "-h"}) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(TempHome::binDir() + QStringLiteral("/tidewell"), {QString::fromLatin1(option)});
    ASSERT_TRUE(program.waitForFinished(60000)) << option;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << option;
    EXPECT_EQ(program.exitCode(), 0) << option;
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: tidewell [-s | -debug | --help]"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("-s "))) << out.toStdString();
  }
}
