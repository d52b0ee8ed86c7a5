// Contrast of text against its background as the Web Content Accessibility Guidelines (WCAG
// 2) measure it: the relative luminance of each sRGB colour and the ratio
// (lighter + 0.05) / (darker + 0.05), from 1:1 (the same colour) to 21:1 (black on white).
#pragma once

#include <QColor>

// The least ratio for ordinary text (level AA).
inline constexpr double kTextContrast = 4.5;
// The ratio of level AAA, for long reading.
inline constexpr double kBodyTextContrast = 7.0;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white); alpha is ignored.
double relativeLuminance(const QColor &color);
// Contrast ratio of two colours, from 1 to 21, the same whichever comes first.
double contrastRatio(const QColor &a, const QColor &b);
// Black or white, whichever contrasts more with `background`.
QColor blackOrWhiteOn(const QColor &background);
// A colour for long reading on `background`: `color` where it reaches 7:1, otherwise black or
// white (a dark skin's light text colour on a white page).
QColor bodyTextOn(const QColor &color, const QColor &background);
// `color` itself when it reaches `minimum` against `background`; otherwise `color` mixed with
// black or white, as little as reaches `minimum` (the direction that needs less of the mix),
// so the hue stays recognisable. When neither can reach it, black or white, whichever
// contrasts more.
QColor readableOn(const QColor &color, const QColor &background, double minimum = kTextContrast);
