/*
 * Builds the palettes for the three themes and puts one on the whole application. The constructor
 * takes a snapshot of the desktop's palette and style name. paletteFor picks the snapshot, light()
 * or dark(), and passes it through readable(), which adjusts placeholder and link colours against
 * each group's text and base. apply() switches to Fusion for Light and Dark, returns to the
 * remembered style for System, and then sets the palette.
 */
#include "settings/ui/ThemePalette.h"

#include "core/ui/ColourContrast.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace tidewell {

namespace {

const QString kFusion = QStringLiteral("Fusion");

}  // namespace

// Must be constructed before any theme is applied; otherwise the snapshot would hold the program's
// palette and Fusion instead of the desktop's.
ThemePalette::ThemePalette() : system_(QApplication::palette()), systemStyle_(QApplication::style()->name()) {}

// QColor lightness runs from 0 to 255, so a base at 127 or below counts as dark and one at 128
// counts as light.
bool ThemePalette::isDark(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }

QPalette ThemePalette::readable(QPalette palette) {
  // Only the Active and Inactive groups are adjusted; the Disabled colours stay as the palette has
  // them.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    const QColor base = palette.color(group, QPalette::Base);
    const QColor text = palette.color(group, QPalette::Text);
    for (QPalette::ColorRole role : {QPalette::PlaceholderText, QPalette::Link, QPalette::LinkVisited}) {
      palette.setColor(group, role, ReadableOn(palette.color(group, role), text, base));
    }
  }
  return palette;
}

QPalette ThemePalette::light() {
  // The Fusion style is created only to read its standard palette and is deleted on return; if the
  // factory has no Fusion, a palette derived from white is used instead.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(kFusion));
  QPalette palette = fusion ? fusion->standardPalette() : QPalette(Qt::white);
  // setColor without a colour group sets the colour in every group.
  palette.setColor(QPalette::PlaceholderText, QColor(0x6a, 0x6f, 0x75));
  palette.setColor(QPalette::Link, QColor(0x0b, 0x62, 0xc4));
  return palette;
}

QPalette ThemePalette::dark() {
  const QColor window(0x23, 0x26, 0x2a);
  const QColor base(0x17, 0x19, 0x1c);
  const QColor text(0xe6, 0xe8, 0xea);
  const QColor disabled(0x8c, 0x92, 0x98);
  // Starts from a palette derived from the window colour, so roles not listed below still get
  // values.
  QPalette palette(window);
  const std::pair<QPalette::ColorRole, QColor> colours[] = {
      {QPalette::Window, window},
      {QPalette::WindowText, text},
      {QPalette::Base, base},
      {QPalette::AlternateBase, QColor(0x20, 0x23, 0x27)},
      {QPalette::Text, text},
      {QPalette::Button, QColor(0x2e, 0x32, 0x37)},
      {QPalette::ButtonText, text},
      {QPalette::BrightText, QColor(0xff, 0x7b, 0x72)},
      {QPalette::Light, QColor(0x45, 0x4a, 0x50)},
      {QPalette::Midlight, QColor(0x38, 0x3d, 0x42)},
      {QPalette::Mid, QColor(0x2a, 0x2e, 0x32)},
      {QPalette::Dark, QColor(0x12, 0x14, 0x16)},
      {QPalette::Shadow, QColor(0x00, 0x00, 0x00)},
      {QPalette::Highlight, QColor(0x2f, 0x6f, 0xb3)},
      {QPalette::HighlightedText, QColor(0xff, 0xff, 0xff)},
      {QPalette::Link, QColor(0x7a, 0xb8, 0xff)},
      {QPalette::LinkVisited, QColor(0xc2, 0x9c, 0xff)},
      {QPalette::ToolTipBase, QColor(0x2e, 0x32, 0x37)},
      {QPalette::ToolTipText, text},
      {QPalette::PlaceholderText, QColor(0x9b, 0xa1, 0xa7)},
  };
  // These calls write all groups, so the Disabled overrides must come after this loop or the loop
  // would overwrite them.
  for (const auto& [role, colour] : colours) palette.setColor(role, colour);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  palette.setColor(QPalette::Disabled, QPalette::Base, window);
  return palette;
}

// An AppTheme value outside the three cases falls through to the desktop snapshot, the same as
// System.
QPalette ThemePalette::paletteFor(AppTheme theme) const {
  switch (theme) {
    case AppTheme::Light: return readable(light());
    case AppTheme::Dark: return readable(dark());
    case AppTheme::System: break;
  }
  return readable(system_);
}

void ThemePalette::apply(AppTheme theme) const {
  // Light and Dark need Fusion because it draws with the palette's colours; System restores the
  // style name remembered at construction.
  const QString style = theme == AppTheme::System ? systemStyle_ : kFusion;
  // The style is replaced only when its name differs (case ignored), so applying the same theme
  // again does not recreate it.
  if (QApplication::style()->name().compare(style, Qt::CaseInsensitive) != 0) QApplication::setStyle(style);
  QApplication::setPalette(paletteFor(theme));
}

}  // namespace tidewell
