#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace tidewell {

class clsLanguages;

// Makes Qt's own texts and the formats of dates and numbers follow the
// interface's language: the Yes and No of every question, the key names in
// the menus ("Entf" for Del) and the month names come from Qt's translations
// (Debian's qt6-translations-l10n) and the language's locale. English keeps
// the system's formats.
class QtLanguage {
 public:
  QtLanguage();
  ~QtLanguage();

  // After a language was loaded: installs its Qt translation and locale.
  void follow(const clsLanguages& languages);
  // The locale the last follow() set.
  const QString& localeName() const { return localeName_; }
  // Whether Qt's translation of that language was found.
  bool translated() const { return translator_ != nullptr; }

 private:
  QString localeName_;
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace tidewell
