/*
 * Converts an AppTheme to its stored word and back; parsing reuses appThemeName, so both
 * directions share one spelling.
 */
#include "settings/AppTheme.h"

namespace tidewell {

QString appThemeName(AppTheme theme) {
  switch (theme) {
    case AppTheme::Light: return QStringLiteral("light");
    case AppTheme::Dark: return QStringLiteral("dark");
    case AppTheme::System: break;
  }
  // System, and any value outside the enum, falls through to "system".
  return QStringLiteral("system");
}

std::optional<AppTheme> parseAppTheme(const QString& text) {
  const QString word = text.trimmed().toLower();
  for (AppTheme theme : {AppTheme::System, AppTheme::Light, AppTheme::Dark}) {
    if (word == appThemeName(theme)) return theme;
  }
  return std::nullopt;
}

}  // namespace tidewell
