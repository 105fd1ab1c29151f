#pragma once

#include <QString>

#include <optional>

namespace tidewell {

// The program's colours: the desktop's own palette, or a light or dark one
// of the program's whatever the desktop uses. Stored as the key "theme" of
// the section "app" ("system", "light", "dark").
enum class AppTheme { System, Light, Dark };

QString appThemeName(AppTheme theme);
// A stored word, ignoring case and blanks; nullopt for anything else.
std::optional<AppTheme> parseAppTheme(const QString& text);

}  // namespace tidewell
