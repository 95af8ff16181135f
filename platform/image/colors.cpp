/*
 * Converts TColor values to and from QColor, names or numbers in text, and HTML hex, and rates
 * text contrast. ToQColor resolves system colours, clNone and clDefault through the application
 * palette, and splits every other value into its red, green and blue bytes. The kNames table
 * serves both StringToColor and ColorToString. ContrastRatio builds on ToQColor, so palette
 * colours are rated as the current palette shows them.
 */
#include "platform/image/colors.h"

#include <cmath>
#include <utility>

#include <QGuiApplication>
#include <QPalette>

namespace platform {
namespace {

struct Named {
    const char* name;
    TColor color;
};
// Both name lookup and ColorToString search this table in order.
constexpr Named kNames[] = {
    {"clBlack", clBlack},     {"clMaroon", clMaroon},   {"clGreen", clGreen},         {"clOlive", clOlive},
    {"clNavy", clNavy},       {"clPurple", clPurple},   {"clTeal", clTeal},           {"clGray", clGray},
    {"clSilver", clSilver},   {"clRed", clRed},         {"clLime", clLime},           {"clYellow", clYellow},
    {"clBlue", clBlue},       {"clFuchsia", clFuchsia}, {"clAqua", clAqua},           {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream},   {"clMedGray", clMedGray},
    {"clNone", clNone},       {"clDefault", clDefault}, {"clWindow", clWindow},       {"clWindowText", clWindowText},
    {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
    {"clBtnText", clBtnText},
};

QPalette palette()
{
    // Without a QGuiApplication, as in a console program or before one exists, a default QPalette
    // is used instead of the application's.
    return qobject_cast<QGuiApplication*>(QGuiApplication::instance()) ? QGuiApplication::palette() : QPalette();
}

} // namespace

QColor ToQColor(TColor c)
{
    switch (c) {
    case clNone: return QColor(Qt::transparent);
    case clDefault: return palette().color(QPalette::Window);
    case clWindow: return palette().color(QPalette::Base);
    case clWindowText: return palette().color(QPalette::Text);
    case clHighlight: return palette().color(QPalette::Highlight);
    case clHighlightText: return palette().color(QPalette::HighlightedText);
    case clBtnFace: return palette().color(QPalette::Button);
    case clBtnText: return palette().color(QPalette::ButtonText);
    default: break;
    }
    // Any value not handled above, including other $FF system values, is read as bytes, so clRed
    // 0x0000FF gives red 255, green 0 and blue 0.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

TColor StringToColor(const QString& s, bool* ok)
{
    const QString t = s.trimmed();
    // ok is set true up front and cleared only on the failure path.
    if (ok)
        *ok = true;
    for (const auto& n : kNames)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.color;
    bool good = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&good, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&good, 16);
    else
        v = t.toLongLong(&good, 10);
    // Both the signed and the unsigned 32-bit ranges are accepted, so "-1" and "$FFFFFFFF" give
    // the same bits. Anything else yields clBlack with ok false.
    if (!good || v < INT32_MIN || v > UINT32_MAX) {
        if (ok)
            *ok = false;
        return clBlack;
    }
    return static_cast<TColor>(static_cast<std::uint32_t>(v));
}

QString ColorToString(TColor c)
{
    for (const auto& n : kNames)
        if (n.color == c)
            return QLatin1String(n.name);
    // An unnamed colour gets eight uppercase hex digits, so 0x123456 gives "$00123456", which
    // StringToColor reads back.
    return QStringLiteral("$%1").arg(static_cast<std::uint32_t>(c), 8, 16, QLatin1Char('0')).toUpper();
}

QString ColorToHtml(TColor c)
{
    const QColor q = ToQColor(c);
    return q.name(QColor::HexRgb);
}

namespace {

double relativeLuminance(TColor c)
{
    const QColor q = ToQColor(c);
    auto lin = [](int v) {
        const double s = v / 255.0;
        // Each channel is converted from sRGB to linear light before weighting.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(q.red()) + 0.7152 * lin(q.green()) + 0.0722 * lin(q.blue());
}

} // namespace

double ContrastRatio(TColor a, TColor b)
{
    double la = relativeLuminance(a);
    double lb = relativeLuminance(b);
    // The lighter colour goes on top so the ratio is at least 1; black on white gives 1.05 / 0.05
    // = 21.
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

TColor ReadableTextOn(TColor background)
{
    // Ties go to black.
    return ContrastRatio(background, clBlack) >= ContrastRatio(background, clWhite) ? clBlack : clWhite;
}

} // namespace platform
