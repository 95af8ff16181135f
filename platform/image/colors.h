#pragma once
#include <QColor>
#include <QString>
#include <cstdint>

namespace platform {

// A colour value as the design writes it: $00BBGGRR (red in the lowest byte). Values with the
// top byte $FF are system colours (clBtnFace ...), resolved through the application palette.
using TColor = std::int32_t;

constexpr TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// system colours
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor clHighlight = static_cast<TColor>(0xFF00000Du);
constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000Eu);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
constexpr TColor clBtnText = static_cast<TColor>(0xFF000012u);

// TColor to a Qt colour (system colours from the palette; clNone is transparent).
QColor ToQColor(TColor c);
// A Qt colour to TColor (alpha ignored).
TColor FromQColor(const QColor& c);
// "clRed" (any case) or a number ("$0000FF", "255", "0x0000FF"); `ok` false when neither.
TColor StringToColor(const QString& s, bool* ok = nullptr);
// The name when the colour has one ("clRed"), else "$00BBGGRR".
QString ColorToString(TColor c);
// "#RRGGBB" for HTML and style sheets.
QString ColorToHtml(TColor c);

// Contrast ratio of two colours (1 to 21) by their relative luminance; text in sunlight needs
// at least 4.5.
double ContrastRatio(TColor a, TColor b);
// Black or white, whichever has the higher contrast on the background.
TColor ReadableTextOn(TColor background);

} // namespace platform
