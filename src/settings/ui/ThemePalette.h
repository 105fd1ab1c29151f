#pragma once

#include "settings/AppTheme.h"

#include <QPalette>
#include <QString>

namespace tidewell {

// Puts the chosen theme on the whole program: the desktop's palette and
// style as they were when the program started, or the program's own light
// or dark palette drawn by the Fusion style (which takes every colour from
// the palette). Whichever it is, placeholder text and links keep a contrast
// of at least 4.5:1 to the boxes they are shown in.
class ThemePalette {
 public:
  // Remembers the desktop's palette and style as they are now.
  ThemePalette();

  void apply(AppTheme theme) const;
  // The palette apply() puts on the program for a theme.
  QPalette paletteFor(AppTheme theme) const;

  static QPalette light();
  static QPalette dark();
  static bool isDark(const QPalette& palette);
  // The palette with placeholder text and links moved towards the text
  // colour until they reach 4.5:1 on the base colour.
  static QPalette readable(QPalette palette);

 private:
  QPalette system_;
  QString systemStyle_;
};

}  // namespace tidewell
