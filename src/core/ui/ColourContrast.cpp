/*
 * Computes the WCAG contrast ratio from relative luminance. ReadableOn uses it to pull a colour
 * toward a text colour, in mixes made by MixColours, until the result reads on a base colour.
 */
#include "core/ui/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace tidewell {

namespace {

constexpr double kReadable = 4.5;

// Turns an 8-bit sRGB channel into linear light. Small values scale linearly, and the rest follow
// the 2.4 power curve.
double channel(double value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
  return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The 0.05 terms keep the ratio finite for black: black on white gives (1 + 0.05) / (0 + 0.05) =
  // 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor MixColours(const QColor& from, const QColor& to, double share) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

QColor ReadableOn(const QColor& colour, const QColor& text, const QColor& base) {
  // A see-through colour is seen over the base.
  const QColor opaque = colour.alpha() < 255
                            ? MixColours(base, QColor(colour.red(), colour.green(), colour.blue()), colour.alphaF())
                            : colour;
  // Twenty-one tries in steps of 5%: step 0 is the opaque colour itself and step 20 is text. The
  // threshold is 4.6, a little above 4.5.
  for (int step = 0; step <= 20; ++step) {
    const QColor candidate = MixColours(opaque, text, step / 20.0);
    if (ContrastRatio(candidate, base) >= kReadable + 0.1) return candidate;
  }
  // If even text alone falls short of the threshold, text is returned anyway.
  return text;
}

}  // namespace tidewell
