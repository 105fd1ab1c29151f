/*
 * Writes each message or question to standard error as one escaped line and counts it. A yes/no
 * question gets the stored answerYes_ value, a retry question always gets No, and no file name is
 * ever chosen.
 */
#include "core/StderrMessages.h"

#include "core/TerminalText.h"

#include <cstdio>

namespace tidewell {

void StderrMessages::print(const QString& text, const QString& title) {
  ++count_;
  QString flat = text;
  // CR LF is replaced first so it becomes one blank rather than two: "a\r\nb" prints as "a b". A
  // lone CR is left for TerminalText to escape.
  flat.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QByteArray line =
      TerminalText::escaped(title.isEmpty() ? flat : title + QStringLiteral(": ") + flat).toUtf8() + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  // Flushed after every line so each message reaches the terminal or log at once.
  std::fflush(stderr);
}

void StderrMessages::showMessage(const QString& text, const QString& title, MessageIcon) { print(text, title); }

bool StderrMessages::askYesNo(const QString& text, const QString& title) {
  print(text, title);
  return answerYes_;
}

bool StderrMessages::askRetryCancel(const QString& text, const QString& title, MessageIcon) {
  print(text, title);
  return false;  // a script never waits for a retry
}

QString StderrMessages::saveFileName(const QString&, const QString&, const QString&) { return {}; }

}  // namespace tidewell
