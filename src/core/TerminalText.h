#pragma once

#include <QByteArray>
#include <QString>

namespace tidewell {

// Text from feeds and pages on its way to a terminal. A title may carry
// escape sequences (ESC [ ...) that recolour, retitle or clear the terminal,
// C1 controls that some terminals read as the same, or direction controls
// that make one name read as another. Each of them is written as \uXXXX, so
// what the terminal shows is what came, and nothing it would act on. Tabs and
// line ends stay: they are the layout of the program's own output (a field's
// own tabs and line ends are escaped by field()).
class TerminalText {
 public:
  // A line or block of the program's output.
  static QString escaped(const QString& text);
  static QByteArray escaped(const QByteArray& utf8);
  // One field of a tab-separated line: its tabs and line ends escaped too.
  static QString field(const QString& text);
  // Whether a character is one escaped() writes as \uXXXX.
  static bool isControl(char16_t c);
};

}  // namespace tidewell
