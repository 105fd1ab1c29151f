/*
 * Sets Qt's default locale and installs Qt's base translation for the locale name held by a
 * clsLanguages. At most one translator is installed at a time. follow() can be called after every
 * language load: it does nothing when the name is unchanged, and the destructor uninstalls
 * whatever it installed.
 */
#include "l10n/ui/QtLanguage.h"

#include "l10n/clsLanguages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tidewell {

QtLanguage::QtLanguage() = default;

QtLanguage::~QtLanguage() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void QtLanguage::follow(const clsLanguages& languages) {
  const QString& name = languages.localeName();
  // localeName_ starts empty, so the first call with a non-empty name always goes on.
  if (name == localeName_) return;
  localeName_ = name;
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  const QLocale wanted(name);
  const QLocale system = QLocale::system();
  const bool systemSpeaksIt = system.language() == wanted.language() ||
                              (wanted.language() == QLocale::English && system.language() == QLocale::C);
  // The system's own region and formats when it speaks the language already.
  QLocale::setDefault(systemSpeaksIt ? system : wanted);
  if (wanted.language() == QLocale::English) return;  // Qt's texts are English
  auto translator = std::make_unique<QTranslator>();
  // Looks for qtbase_<locale>.qm in Qt's translations folder. When none is found, nothing is
  // installed and translated() stays false.
  if (translator->load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
  }
}

}  // namespace tidewell
