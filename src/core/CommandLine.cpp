/*
 * Reads the window program's arguments. They are joined into one text, and a switch is recognised
 * only when that whole text matches it. Help is found by looking for a flag anywhere in the list.
 */
#include "core/CommandLine.h"

namespace tidewell {

QString commandLineText(const QStringList& argumentsWithoutProgram) {
  return argumentsWithoutProgram.join(QLatin1Char(' '));
}

// The comparison is exact, so "-s -debug" joins to a text that matches neither and gives None.
CommandSwitch parseCommandSwitch(const QString& wholeArgumentText) {
  if (wholeArgumentText == QLatin1String("-s")) return CommandSwitch::StartInTray;
  if (wholeArgumentText == QLatin1String("-debug")) return CommandSwitch::Debug;
  return CommandSwitch::None;
}

// This checks the list rather than the joined text, so "-s --help" still asks for help.
bool asksForHelp(const QStringList& argumentsWithoutProgram) {
  return argumentsWithoutProgram.contains(QLatin1String("--help")) ||
         argumentsWithoutProgram.contains(QLatin1String("-h"));
}

QString usageText(const QString& program) {
  return QStringLiteral(
             "Usage: %1 [-s | -debug | --help]\n"
             "A desktop reader for web feeds (RSS, ATOM and podcasts).\n"
             "\n"
             "  -s       start in the notification area (the tray) instead of on screen\n"
             "  -debug   run the scheduled check every minute, whatever its interval\n"
             "  --help   print this text and end\n"
             "\n"
             "A second start shows the running program. The data is kept in the per-user data folder,\n"
             "or where TIDEWELL_HOME points. tidewell-cli does the same from scripts (tidewell-cli --help).\n")
      .arg(program);
}

}  // namespace tidewell
