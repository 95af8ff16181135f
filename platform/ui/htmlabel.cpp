/*
 * Converts the texts' HTML dialect to Qt rich text and shows it in a label. HtmlToQt turns a text
 * without tags into escaped text with <br> breaks; for a marked-up text it copies everything and
 * rebuilds each opening FONT tag through fontTag, which reads the tag's attributes and maps colour
 * values with htmlColour. THTMLabel keeps the text as given, displays the converted form, paints
 * an optional background and reports left clicks to OnClick through Dispatch.
 */
#include "platform/ui/htmlabel.h"

#include "platform/os/dispatch.h"

#include <QMouseEvent>
#include <QRegularExpression>

namespace platform {
namespace {

// Returns the value trimmed and, where it can, as #rrggbb; a value that parses neither way is
// returned as it stands for Qt to interpret.
QString htmlColour(const QString& value)
{
    const QString v = value.trimmed();
    if (v.startsWith(QLatin1Char('#'))) {
        // "#RRGGBB"; a longer value (such as "#0000FF00") is read as a number whose lowest six
        // digits are RRGGBB. Qt would read eight digits as #AARRGGBB and draw it transparent.
        bool ok = false;
        // Example: "#0000FF00" parses to 0xFF00, is masked to 0x00FF00 and is padded to "#00ff00".
        const qulonglong n = v.mid(1).toULongLong(&ok, 16);
        if (ok)
            return QStringLiteral("#%1").arg(n & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
        // No valid hex after the '#', or too many digits for 64 bits: the value passes through
        // unchanged.
        return v;
    }
    if (v.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
        bool ok = false;
        const TColor c = StringToColor(v, &ok);
        if (ok)
            return ColorToHtml(c);
    }
    return v;
}

// Rebuilds one FONT opening tag from its attribute text and keeps only color, face, size and
// bgcolor, dropping any other attribute. A repeated color or face keeps the last value, while each
// size and bgcolor appends a declaration to the style.
QString fontTag(const QString& attributes)
{
    static const QRegularExpression attr(
        QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    QString colour, face, style;
    auto it = attr.globalMatch(attributes);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString key = m.captured(1).toLower();
        QString value = m.captured(2);
        // A group that did not take part gives a null string, so an empty quoted value such as
        // color="" stays empty instead of falling through to the next form.
        if (value.isNull())
            value = m.captured(3);
        if (value.isNull())
            value = m.captured(4);
        if (key == QLatin1String("color"))
            colour = htmlColour(value);
        else if (key == QLatin1String("face"))
            face = value;
        else if (key == QLatin1String("size")) {
            bool ok = false;
            const int pt = value.trimmed().toInt(&ok);
            // A zero, negative or non-numeric size adds nothing.
            if (ok && pt > 0)
                style += QStringLiteral("font-size:%1pt;").arg(pt);
        } else if (key == QLatin1String("bgcolor"))
            style += QStringLiteral("background-color:%1;").arg(htmlColour(value));
    }
    QString out = QStringLiteral("<font");
    if (!colour.isEmpty())
        out += QStringLiteral(" color=\"%1\"").arg(colour);
    if (!face.isEmpty())
        out += QStringLiteral(" face=\"%1\"").arg(face.toHtmlEscaped());
    if (!style.isEmpty())
        out += QStringLiteral(" style=\"%1\"").arg(style);
    return out + QLatin1Char('>');
}

} // namespace

QString HtmlToQt(const QString& html)
{
    // Without any '<' the text is treated as plain. With one, only opening FONT tags are
    // rewritten; everything else, closing tags included, is copied as is.
    if (!html.contains(QLatin1Char('<'))) {
        // Plain text: line breaks as written ("\n\r", "\r\n", "\n" or "\r" each one break). A text
        // whose user parts were escaped where they were put into it (it holds entities) is not
        // escaped twice.
        static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z]+);"));
        QString t = html.contains(entity) ? html : PlainInHtml(html);
        // The two-character pairs come first in the alternation, so "\r\n" makes one <br>;
        // "a\n\nb" still gives two.
        static const QRegularExpression breaks(QStringLiteral("\r\n|\n\r|\n|\r"));
        t.replace(breaks, QStringLiteral("<br>"));
        return t;
    }
    static const QRegularExpression font(QStringLiteral(R"(<\s*font\b([^>]*)>)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(html.size() + 32);
    qsizetype last = 0;
    auto it = font.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        // The text between the previous tag and this one is copied unchanged.
        out += html.mid(last, m.capturedStart() - last);
        out += fontTag(m.captured(1));
        last = m.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

THTMLabel::THTMLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void THTMLabel::SetHTMLText(const QString& html)
{
    // html_ keeps the text as given, so HTMLText returns it rather than the converted form.
    html_ = html;
    setText(HtmlToQt(html));
}

void THTMLabel::SetColor(TColor c)
{
    color_ = c;
    // With clNone the label stops filling its background, so whatever lies under it shows through;
    // the palette is left as it was.
    if (c == clNone) {
        setAutoFillBackground(false);
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(c));
    setPalette(p);
    setAutoFillBackground(true);
}

void THTMLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // Only a left-button release inside the label counts, so a press that is dragged off and
    // released elsewhere does nothing.
    if (OnClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Dispatch(this, [this] { OnClick(this); });
}

} // namespace platform
