#pragma once

#include <QColor>

namespace tidewell {

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same)
// to 21 (black on white); 4.5 is what body text needs.
double ContrastRatio(const QColor& a, const QColor& b);

// colour, or the nearest mix of it with text that keeps at least 4.5:1 on base.
QColor ReadableOn(const QColor& colour, const QColor& text, const QColor& base);

// A mix of two colours: share 0 is from, 1 is to.
QColor MixColours(const QColor& from, const QColor& to, double share);

}  // namespace tidewell
