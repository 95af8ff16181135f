/*
 * Translates the design's edit masks into Qt input masks and builds the masked edit on QLineEdit.
 * DesignMaskToQt produces a QtMask, which SetEditMask stores and applies. slotsOf reads that Qt
 * mask back into one Slot per displayed character, and EditText, Text and ValidateEdit use the
 * slots to tell literals from entry positions. Leaving the edit validates it if it was modified
 * and then calls OnExit, both inside Dispatch. A tap selects the whole entry, either through the
 * override here or through an event filter installed on other line edits.
 */
#include "platform/ui/maskedit.h"

#include "platform/os/dispatch.h"
#include "platform/ui/fieldexit.h"

#include <QMouseEvent>


namespace platform {
namespace {

// Characters that Qt reads as mask characters but the design's masks as literals: escaped.
bool qtSpecial(QChar c)
{
    static const QString specials = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    return specials.contains(c);
}

// Position kinds of a Qt mask, for Text() and validation.
struct Slot {
    bool literal;
    bool required;
    QChar ch;     // the literal
};

// Case markers <, > and ! take no display position and are skipped, so slot i matches character i
// of displayText. A backslash makes the next character a literal. Everything from the last ';' on,
// the blank character, is left out.
std::vector<Slot> slotsOf(const QString& qtMask)
{
    std::vector<Slot> out;
    const int end = qtMask.indexOf(QLatin1Char(';')) >= 0 ? qtMask.lastIndexOf(QLatin1Char(';')) : qtMask.size();
    for (int i = 0; i < end; ++i) {
        const QChar c = qtMask[i];
        if (c == QLatin1Char('\\') && i + 1 < end) {
            out.push_back({true, false, qtMask[++i]});
            continue;
        }
        if (QStringLiteral("<>!").contains(c))
            continue;
        // Upper-case Qt mask characters are required positions; lower-case ones are optional.
        if (QStringLiteral("ANX9DHB").contains(c))
            out.push_back({false, true, {}});
        else if (QStringLiteral("anx0d#hb").contains(c))
            out.push_back({false, false, {}});
        else
            out.push_back({true, false, c});
    }
    return out;
}

// Once the edit has handled the release of a tap (a tap inside an earlier selection drops it
// there), its whole entry is selected.
void selectAfterTap(QLineEdit& edit, const QMouseEvent& e)
{
    if (e.button() == Qt::LeftButton && !edit.isReadOnly())
        edit.selectAll();
}

class TTapSelectsAll final : public QObject {
public:
    // The filter is parented to the edit, so it is deleted along with it.
    explicit TTapSelectsAll(QLineEdit& edit) : QObject(&edit), edit_(edit) { edit.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != &edit_ || e->type() != QEvent::MouseButtonRelease)
            return false;
        // The edit handles the release itself first and the selection comes after; returning true
        // stops the event from being delivered a second time.
        static_cast<QObject&>(edit_).event(e);
        selectAfterTap(edit_, *static_cast<QMouseEvent*>(e));
        return true;
    }

private:
    QLineEdit& edit_;
};

} // namespace

void SelectAllOnTap(QLineEdit& edit) { new TTapSelectsAll(edit); }

// Example: "!99/99/0000;1;_" drops the '!' and swaps the digits, giving the mask "00/00/9999;_"
// with saveLiterals true.
QtMask DesignMaskToQt(const QString& designMask)
{
    QtMask out;
    if (designMask.isEmpty())
        return out;
    // "mask;save-literals;blank": the mask itself may contain an escaped ";".
    QString mask;
    QStringList fields;
    {
        QString cur;
        for (int i = 0; i < designMask.size(); ++i) {
            const QChar c = designMask[i];
            // A backslash escapes only while the first field is being read, so an escaped ';'
            // stays in the mask, backslash included, for the loop below.
            if (c == QLatin1Char('\\') && i + 1 < designMask.size() && fields.isEmpty()) {
                cur += c;
                cur += designMask[++i];
            } else if (c == QLatin1Char(';')) {
                fields << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        fields << cur;
    }
    mask = fields.value(0);
    if (fields.size() > 1)
        out.saveLiterals = fields[1].trimmed() != QLatin1String("0");
    if (fields.size() > 2 && !fields[2].isEmpty())
        out.blank = fields[2][0];

    QString q;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        const char a = c.toLatin1();
        switch (a) {
        case '!': break;                                  // blanks in front: no Qt counterpart
        case '0': q += QLatin1Char('9'); break;           // required digit
        case '9': q += QLatin1Char('0'); break;           // optional digit
        case '#': q += QLatin1Char('#'); break;           // optional digit or sign
        case 'L': q += QLatin1Char('A'); break;           // required letter
        case 'l': q += QLatin1Char('a'); break;
        case 'A': q += QLatin1Char('N'); break;           // required letter or digit
        case 'a': q += QLatin1Char('n'); break;
        case 'C': q += QLatin1Char('X'); break;           // required character
        case 'c': q += QLatin1Char('x'); break;
        case '>': q += QLatin1Char('>'); break;
        case '<':
            if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
                q += QLatin1Char('!');                    // "<>": case left alone
                ++i;
            } else {
                q += QLatin1Char('<');
            }
            break;
        case '_': q += QLatin1Char(' '); break;           // a blank in the text
        case '\\':
            if (i + 1 < mask.size()) {
                const QChar lit = mask[++i];
                if (qtSpecial(lit))
                    q += QLatin1Char('\\');
                q += lit;
            }
            break;
        default:
            if (qtSpecial(c))
                q += QLatin1Char('\\');
            q += c;
            break;
        }
    }
    // The blank character always follows the ';', with the default '_' when the design gave none.
    out.mask = q + QLatin1Char(';') + out.blank;
    return out;
}

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent)
{
    // textChanged also fires on programmatic setText, so OnChange runs for those changes too.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            Dispatch(this, [this] { OnChange(this); });
    });
    OnFieldLeft(*this, [this](QWidget&) {
        Dispatch(this, [this] {
            // Only a modified entry is validated. A throw from ValidateEdit ends this lambda, so
            // OnExit runs only after a check that passed.
            if (isModified())
                ValidateEdit();
            if (OnExit)
                OnExit(this);
        });
    });
}

void TMaskEdit::SetEditMask(const QString& designMask)
{
    designMask_ = designMask;
    qt_ = DesignMaskToQt(designMask);
    setInputMask(qt_.mask);
}

QString TMaskEdit::EditText() const
{
    if (!IsMasked())
        return QLineEdit::text();
    // displayText shows blanks as the blank character; the design's text has spaces there.
    QString t = displayText();
    const auto slots = slotsOf(qt_.mask);
    for (int i = 0; i < t.size() && i < static_cast<int>(slots.size()); ++i)
        if (!slots[i].literal && t[i] == qt_.blank)
            t[i] = QLatin1Char(' ');
    return t;
}

QString TMaskEdit::Text() const
{
    if (!IsMasked() || qt_.saveLiterals)
        return EditText();
    // Example: the mask "99/99" becomes "00/00;_"; with literals not saved, an entry shown as
    // "12/3_" gives EditText "12/3 " and Text "123 ".
    const QString t = EditText();
    const auto slots = slotsOf(qt_.mask);
    QString out;
    for (int i = 0; i < t.size(); ++i)
        if (i >= static_cast<int>(slots.size()) || !slots[i].literal)
            out += t[i];
    return out;
}

void TMaskEdit::SetText(const QString& text) { setText(text); }

void TMaskEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    // An unmasked edit keeps the normal cursor placement on a tap.
    if (IsMasked())
        selectAfterTap(*this, *e);
}

void TMaskEdit::ValidateEdit() const
{
    if (!IsMasked())
        return;
    const QString t = EditText();
    const auto slots = slotsOf(qt_.mask);
    bool missing = false;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        if (slots[i].literal)
            continue;
        // A position past the end of the text, or one holding a space, counts as unfilled.
        const bool filled = i < t.size() && t[i] != QLatin1Char(' ');
        missing = missing || (slots[i].required && !filled);
    }
    if (missing)
        throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
}


} // namespace platform
