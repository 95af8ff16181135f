/*
 * Builds and drives an on-screen keyboard widget whose keys are a plain list of Key records
 * addressed by index. The list comes from StandardKeys or from layout text read by ParseLayout,
 * either directly or through ReadLayoutFile, and can then be edited key by key; FormatLayout turns
 * it back into that text. Buttons exist only after makeButtons has run once. From then on, rebuild
 * recreates every button from keys_ and placeKeys sizes them row by row; before that, list changes
 * touch no widgets. A button's click goes to PressKey, which types into the QLineEdit or
 * QPlainTextEdit chosen by SetTarget, SetMemoTarget or FollowFocus, and then calls OnKeyClick.
 */
#include "platform/ui/touchkeyboard.h"

#include "platform/ui/buttons.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QLineEdit>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSaveFile>
#include <QTextStream>
#include <map>

namespace platform {

namespace {

using Key = TTouchKeyboard::Key;
using Special = TTouchKeyboard::Special;

// Makes an ordinary typing key. Its value is the caption's first UTF-16 code unit, and an empty
// caption gets value 0. A key with an empty caption and value 0 is hidden by placeKeys and
// updateButton.
Key letter(const QString& c, int row, double width = 1.0)
{
    Key k;
    k.caption = c;
    k.value = c.isEmpty() ? 0 : c.at(0).unicode();
    k.row = row;
    k.width = width;
    return k;
}

// Makes a key whose value is given rather than taken from the caption. With the default value 0
// and Special::None, PressKey types nothing for it and only OnKeyClick reacts, as with Prev, Next
// and Enter.
Key function(const QString& c, int row, double width, Special special = Special::None, int value = 0)
{
    Key k;
    k.caption = c;
    k.value = value;
    k.special = special;
    k.row = row;
    k.width = width;
    return k;
}

// Full keyboards: 61 keys, the last three (58, 59, 60) free for the program's own keys.
std::vector<Key> fullKeys(const QString& r1, const QString& r2, const QString& r3)
{
    std::vector<Key> keys;
    for (const QString& c : QStringLiteral("1 2 3 4 5 6 7 8 9 0 - =").split(QLatin1Char(' ')))
        keys.push_back(letter(c, 0));
    keys.push_back(function(QStringLiteral("<---"), 0, 2.0, Special::Backspace, 8));   // 12
    // An empty, zero-valued key. Its button stays hidden, but its half unit still counts in row
    // 0's total width, so it leaves a gap after backspace.
    keys.push_back(letter(QString(), 0, 0.5));                                          // 13: spacer
    keys.back().value = 0;
    keys.push_back(letter(QStringLiteral("@"), 1, 1.5));                                // 14
    for (const QChar c : r1)
        keys.push_back(letter(QString(c), 1));                                          // 15..26
    keys.push_back(letter(QStringLiteral("&"), 1, 1.5));                                // 27
    keys.push_back(letter(QStringLiteral("("), 2, 1.75));                               // 28
    for (const QChar c : r2)
        keys.push_back(letter(QString(c), 2));                                          // 29..39
    keys.push_back(letter(QStringLiteral(")"), 2, 2.25));                               // 40
    keys.push_back(letter(QStringLiteral("#"), 3, 2.25));                               // 41
    for (const QChar c : r3)
        keys.push_back(letter(QString(c), 3));                                          // 42..51
    keys.push_back(letter(QStringLiteral("!"), 3, 2.75));                               // 52
    keys.push_back(letter(QStringLiteral("+"), 4));                                     // 53
    keys.push_back(letter(QStringLiteral("*"), 4));                                     // 54
    keys.push_back(function(QStringLiteral("Space"), 4, 5.0, Special::None, ' '));      // 55
    keys.push_back(letter(QStringLiteral("?"), 4));                                     // 56
    keys.push_back(letter(QStringLiteral("$"), 4));                                     // 57
    keys.push_back(function(QStringLiteral("Prev"), 4, 1.5));                           // 58
    keys.push_back(function(QStringLiteral("Next"), 4, 1.5));                           // 59
    keys.push_back(function(QStringLiteral("Enter"), 4, 2.5));                          // 60
    return keys;
}

// A button shows "&" only doubled (a single one marks a shortcut letter).
QString buttonText(const QString& caption)
{
    QString t = caption;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// Each call returns a fresh list, and an unknown type gives an empty one. placeKeys scales every
// row on its own, so keys line up only where row totals match. All numeric rows total 4 units (row
// 2 uses three keys of 4/3), while the custom rows total 10, 11, 11 and 10.
std::vector<Key> TTouchKeyboard::StandardKeys(int type)
{
    switch (type) {
    case ktQWERTY:
        return fullKeys(QStringLiteral("QWERTYUIOP[]"), QStringLiteral("ASDFGHJKL;'"), QStringLiteral("ZXCVBNM,./"));
    case ktAZERTY:
        return fullKeys(QStringLiteral("AZERTYUIOP^$"), QStringLiteral("QSDFGHJKLM%"), QStringLiteral("WXCVBN,;:!"));
    case ktDVORAK:
        return fullKeys(QStringLiteral("',.PYFGCRL/="), QStringLiteral("AOEUIDHTNS-"), QStringLiteral(";QJKXBMWVZ"));
    case ktQWERTZ:
        return fullKeys(QStringLiteral("QWERTZUIOP[]"), QStringLiteral("ASDFGHJKL;'"), QStringLiteral("YXCVBNM,.-"));
    case ktNUMERIC: {
        // five rows of a square pad: two wide keys on top, then the digits
        std::vector<Key> k;
        k.push_back(function(QStringLiteral("Home"), 0, 2.0));                         // 0
        k.push_back(function(QStringLiteral("End"), 0, 2.0));                          // 1
        for (const char* c : {"1", "2", "3"})
            k.push_back(letter(QLatin1String(c), 1));                                  // 2..4
        k.push_back(function(QStringLiteral("<---"), 1, 1.0, Special::Backspace, 8));  // 5
        for (const char* c : {"4", "5", "6"})
            k.push_back(letter(QLatin1String(c), 2, 4.0 / 3.0));                       // 6..8
        for (const char* c : {"7", "8", "9"})
            k.push_back(letter(QLatin1String(c), 3));                                  // 9..11
        k.push_back(function(QStringLiteral("."), 3, 1.0, Special::None, '.'));        // 12
        k.push_back(function(QStringLiteral("Enter"), 4, 2.0));                        // 13
        k.push_back(letter(QStringLiteral("0"), 4, 2.0));                              // 14
        return k;
    }
    case ktCELLPHONE: {
        std::vector<Key> k;
        // Digits 1..9 go three to a row, since i / 3 gives rows 0, 1 and 2.
        for (int i = 0; i < 9; ++i)
            k.push_back(letter(QString::number(i + 1), i / 3));                        // 0..8
        k.push_back(letter(QStringLiteral("*"), 3));                                   // 9
        k.push_back(letter(QStringLiteral("0"), 3));                                   // 10
        k.push_back(letter(QStringLiteral("#"), 3));                                   // 11
        k.push_back(function(QStringLiteral("<---"), 4, 3.0, Special::Backspace, 8));  // 12
        return k;
    }
    case ktCUSTOM: {
        std::vector<Key> k;
        for (const QChar c : QStringLiteral("QWERTYUIOP"))
            k.push_back(letter(QString(c), 0));                                        // 0..9
        k.push_back(function(QStringLiteral("<---"), 1, 1.0, Special::Backspace, 8));  // 10
        for (const QChar c : QStringLiteral("ASDFGHJKL"))
            k.push_back(letter(QString(c), 1));                                        // 11..19
        k.push_back(function(QStringLiteral("<---"), 1, 1.0, Special::Backspace, 8));  // 20
        k.push_back(function(QStringLiteral("Next"), 2, 1.5));                         // 21
        for (const QChar c : QStringLiteral("ZXCVBNM"))
            k.push_back(letter(QString(c), 2));                                        // 22..28
        k.push_back(letter(QStringLiteral("-"), 2));                                   // 29
        k.push_back(function(QStringLiteral("Prev."), 2, 1.5));                        // 30
        // An Application key types nothing in PressKey; only the OnKeyClick handler gives it
        // meaning.
        k.push_back(function(QStringLiteral("Sign IN"), 3, 3.0, Special::Application)); // 31
        k.push_back(function(QStringLiteral("Space"), 3, 4.0, Special::None, ' '));    // 32
        k.push_back(function(QStringLiteral("Clear"), 3, 3.0));                        // 33
        return k;
    }
    default:
        return {};
    }
}

TTouchKeyboard::TTouchKeyboard(QWidget* parent) : QWidget(parent) {}

void TTouchKeyboard::SetKeyboardType(int type)
{
    // An out-of-range type leaves type_ and keys_ untouched. A valid type replaces every key, so
    // earlier per-key edits or a loaded layout are dropped.
    if (type < ktQWERTY || type > ktCUSTOM)
        return;
    type_ = type;
    keys_ = StandardKeys(type);
    rebuild();
}

// Parses into a local vector and assigns keys only when the whole text succeeded, so on failure
// the caller's keys stay as they were. lineNo also counts skipped blank and comment lines, so
// errors name the real line.
bool TTouchKeyboard::ParseLayout(const QString& text, std::vector<Key>& keys, QString* error)
{
    std::vector<Key> out;
    int row = -1;
    int lineNo = 0;
    // a quoted caption, a setting with a quoted value (shift="Back space"), or a bare word
    static const QRegularExpression token(QStringLiteral(R"tok((\w+=)"([^"]*)"|"([^"]*)"|(\S+))tok"));
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList parts;
        // Each match becomes one part with its quotes stripped. For example, key "<---" width=1.5
        // shift="Back space" gives key, <---, width=1.5 and shift=Back space; a quoted setting is
        // rebuilt by joining captures 1 and 2.
        auto it = token.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.capturedStart(1) >= 0)
                parts << m.captured(1) + m.captured(2);
            else
                parts << (m.capturedStart(3) >= 0 ? m.captured(3) : m.captured(4));
        }
        auto fail = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
            return false;
        };
        // A row line moves to the next row index, and any words after "row" are ignored.
        if (parts.first() == QStringLiteral("row")) {
            ++row;
            continue;
        }
        if (parts.first() != QStringLiteral("key") || parts.size() < 2)
            return fail(QStringLiteral("expected \"row\" or \"key <caption>\""));
        // The regex accepts an unclosed quote as part of a bare word (key "abc yields the caption
        // "abc), so only this count rejects it.
        if (line.count(QLatin1Char('"')) % 2 != 0)
            return fail(QStringLiteral("a quote is not closed (the line is cut short?)"));
        // Keys before any row line go into row 0, so a row line that follows them starts row 1.
        if (row < 0)
            row = 0;
        Key k;
        k.caption = parts[1];
        // Only a one-character caption implies a value. Captions such as "Space" or "<---" start
        // at 0 and need value= to type anything.
        k.value = k.caption.size() == 1 ? k.caption.at(0).unicode() : 0;
        k.row = row;
        for (int i = 2; i < parts.size(); ++i) {
            // section splits at the first '=' only, so a value that itself holds '=' is kept
            // whole.
            const QString name = parts[i].section(QLatin1Char('='), 0, 0);
            const QString value = parts[i].section(QLatin1Char('='), 1);
            bool ok = true;
            if (name == QStringLiteral("width"))
                k.width = value.toDouble(&ok);
            else if (name == QStringLiteral("value"))
                k.value = value.toInt(&ok);
            else if (name == QStringLiteral("shift"))
                k.shiftCaption = value;
            else if (name == QStringLiteral("color"))
                k.color = StringToColor(value, &ok);
            else if (name == QStringLiteral("special")) {
                if (value == QStringLiteral("backspace"))
                    k.special = Special::Backspace;
                else if (value == QStringLiteral("application"))
                    k.special = Special::Application;
                else if (value != QStringLiteral("none"))
                    ok = false;
            } else
                ok = false;
            if (!ok || k.width <= 0)
                return fail(QStringLiteral("bad setting ") + parts[i]);
        }
        out.push_back(k);
    }
    // Text with only comments, blanks and row lines is refused, so a layout never leaves a
    // keyboard with no keys.
    if (out.empty()) {
        if (error)
            *error = QStringLiteral("no keys");
        return false;
    }
    keys = std::move(out);
    return true;
}

// Writes keys in list order and emits one row line for each row index passed, including empty
// ones. Rows therefore survive a round trip when the list's rows never decrease, which holds for
// StandardKeys and ParseLayout output.
bool TTouchKeyboard::FormatLayout(const std::vector<Key>& keys, QString& text, QString* error)
{
    text.clear();
    // Quotes text the parser would otherwise misread: empty text, text with whitespace, or text
    // starting with '#'. The spacer is therefore written as key "" width=0.5, and the quoted empty
    // match parses back to an empty caption.
    auto word = [](const QString& t) {
        const bool plain = !t.isEmpty() && !t.contains(QRegularExpression(QStringLiteral("\\s")))
                           && !t.startsWith(QLatin1Char('#'));
        return plain ? t : QLatin1Char('"') + t + QLatin1Char('"');
    };
    QString out = QStringLiteral("# Keyboard layout (one key per line, rows in order)\n");
    int row = -1;
    for (const Key& k : keys) {
        // This check runs before any text is assigned, so on this failure text stays cleared.
        if (k.caption.contains(QLatin1Char('"')) || k.shiftCaption.contains(QLatin1Char('"'))) {
            if (error)
                *error = QStringLiteral("the key ") + k.caption + QStringLiteral(" has a quote character in its caption");
            return false;
        }
        while (row < k.row) {
            out += QStringLiteral("row\n");
            ++row;
        }
        out += QStringLiteral("key ") + word(k.caption);
        if (k.width != 1.0)
            out += QStringLiteral(" width=") + QString::number(k.width);
        // The value is written only when it differs from what ParseLayout derives from the
        // caption. The space key, captioned "Space" with an implied value of 0, is written with
        // value=32.
        const int implied = k.caption.size() == 1 ? k.caption.at(0).unicode() : 0;
        if (k.value != implied)
            out += QStringLiteral(" value=") + QString::number(k.value);
        if (k.special == Special::Backspace)
            out += QStringLiteral(" special=backspace");
        else if (k.special == Special::Application)
            out += QStringLiteral(" special=application");
        if (!k.shiftCaption.isEmpty())
            out += QStringLiteral(" shift=") + word(k.shiftCaption);
        if (k.color != clNone)
            out += QStringLiteral(" color=") + ColorToString(k.color);
        out += QLatin1Char('\n');
    }
    text = out;
    return true;
}

// Formatting comes first, so a key holding a quote never reaches the disk. A QSaveFile that is
// never committed discards its temporary file.
bool TTouchKeyboard::SaveKeybdLayout(const QString& fileName, QString* error) const
{
    QString text;
    if (!FormatLayout(keys_, text, error))
        return false;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("cannot write ") + fileName + QStringLiteral(" (") + f.errorString() + QLatin1Char(')');
        return false;
    }
    return true;
}

// keys_ is replaced only after the whole file was read and parsed. rebuild then remakes buttons
// only if they had already been made.
bool TTouchKeyboard::LoadKeybdLayout(const QString& fileName, QString* error)
{
    std::vector<Key> keys;
    if (!ReadLayoutFile(fileName, keys, error))
        return false;
    keys_ = std::move(keys);
    rebuild();
    return true;
}

// Same as LoadKeybdLayout but from text in memory, so error carries ParseLayout's "line N: ..."
// message without a file name.
bool TTouchKeyboard::SetLayout(const QString& text, QString* error)
{
    std::vector<Key> keys;
    if (!ParseLayout(text, keys, error))
        return false;
    keys_ = std::move(keys);
    rebuild();
    return true;
}

bool TTouchKeyboard::ReadLayoutFile(const QString& fileName, std::vector<Key>& keys, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = fileName + QStringLiteral(": ") + why;
        return false;
    };
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the file"));
    // a layout is a few KB: anything far larger is not one, and is not read at all
    if (f.size() > MaxLayoutBytes)
        return fail(QStringLiteral("%1 bytes, more than a layout file holds (%2 KB at most); not read")
                        .arg(f.size())
                        .arg(MaxLayoutBytes / 1024));
    // Reads one byte past the limit rather than trusting size(). If the file grew after the check,
    // the extra byte shows it is too large.
    const QByteArray bytes = f.read(MaxLayoutBytes + 1);
    if (bytes.size() > MaxLayoutBytes)
        return fail(QStringLiteral("more than a layout file holds (%1 KB at most); not read").arg(MaxLayoutBytes / 1024));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // The UTF-8 decoder accepts NUL bytes, so they are checked separately to refuse binary data
    // that happens to decode.
    if (utf8.hasError() || bytes.contains('\0'))
        return fail(QStringLiteral("not a text file (binary data)"));
    QString why;
    if (!ParseLayout(text, keys, &why))
        return fail(why);
    return true;
}

const TTouchKeyboard::Key& TTouchKeyboard::KeyAt(int index) const
{
    static const Key none;
    // A bad index yields a static empty Key, so the returned reference is always valid.
    return (index >= 0 && index < KeyCount()) ? keys_[size_t(index)] : none;
}

// Copies the new key but restores the old row and width. Geometry therefore stays put, and only
// this one button is updated, without placeKeys.
void TTouchKeyboard::SetKey(int index, const Key& key)
{
    if (index < 0 || index >= KeyCount())
        return;
    Key& k = keys_[size_t(index)];
    const int row = k.row;
    const double width = k.width;
    k = key;
    k.row = row;
    k.width = width;
    updateButton(index);   // one key changes: the others stay as they are
}

void TTouchKeyboard::updateButton(int index)
{
    if (index >= int(buttons_.size()))
        return;   // not made yet: it is made from the key as it is then
    TSmoothButton* b = buttons_[size_t(index)];
    if (!b)
        return;
    const Key& k = keys_[size_t(index)];
    // Caption and colour are set only when they differ, to spare repaints. The visibility rule
    // matches placeKeys.
    if (b->Caption() != buttonText(k.caption))
        b->SetCaption(buttonText(k.caption));
    const TColor face = k.color == clNone ? KeyColor : k.color;
    if (b->Color() != face)
        b->SetColor(face);
    b->setVisible(!k.caption.isEmpty() || k.value != 0);
}

// Starts from a copy of the current key, so shiftCaption, row and width are kept, then applies it
// through SetKey.
void TTouchKeyboard::SetKeyCaption(int index, const QString& caption, int value, Special special, TColor color)
{
    if (index < 0 || index >= KeyCount())
        return;
    Key k = keys_[size_t(index)];
    k.caption = caption;
    k.value = value;
    k.special = special;
    k.color = color;
    SetKey(index, k);
}

// Only geometry changes. placeKeys rescales the whole row, so the other keys in it narrow or widen
// to keep the row at the keyboard's width.
void TTouchKeyboard::SetKeyWidth(int index, double width)
{
    if (index < 0 || index >= KeyCount() || width <= 0)
        return;
    keys_[size_t(index)].width = width;
    placeKeys();
}

// Every later key moves down one index. rebuild recreates all buttons so each click handler
// captures its new index, and OnKeyClick sees the shifted indexes too.
void TTouchKeyboard::DeleteKey(int index)
{
    if (index < 0 || index >= KeyCount())
        return;
    keys_.erase(keys_.begin() + index);
    rebuild();
}

// The keyboard owns the returned button, and the next rebuild deletes it; that follows a type
// change, a loaded layout, SetLayout or DeleteKey.
TSmoothButton* TTouchKeyboard::KeyButton(int index)
{
    makeButtons();
    return (index >= 0 && index < int(buttons_.size())) ? buttons_[size_t(index)] : nullptr;
}

QLineEdit* TTouchKeyboard::TypedEdit(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    // A non-editable combo box gives nullptr, so FollowFocus leaves the target where it was.
    if (auto* list = qobject_cast<QComboBox*>(control); list && list->isEditable())
        return list->lineEdit();
    return nullptr;
}

void TTouchKeyboard::FollowFocus(QWidget* scope)
{
    // Each call adds another connection, with this keyboard as its context, so the connection ends
    // when the keyboard is destroyed. Once scope is deleted, the QPointer turns null and the
    // handler does nothing.
    connect(qApp, &QApplication::focusChanged, this, [this, scope = QPointer<QWidget>(scope)](QWidget*, QWidget* now) {
        if (!scope || !now || !scope->isAncestorOf(now))
            return;
        if (QLineEdit* edit = TypedEdit(now))
            SetTarget(edit);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(now); memo && !memo->isReadOnly())
            SetMemoTarget(memo);
    });
}

void TTouchKeyboard::PressKey(int index)
{
    // An out-of-range index returns before OnKeyClick. Every valid index reaches OnKeyClick,
    // whether or not anything was typed.
    if (index < 0 || index >= KeyCount())
        return;
    const Key& k = keys_[size_t(index)];
    if (k.special == Special::None && k.value == '\t') {
        // the focused field (else the target) gets a Tab press: the focus moves on as a real
        // Tab key moves it, and nothing is typed
        QWidget* at = QApplication::focusWidget();
        // The key buttons never take focus, so the focus widget is normally the field being typed
        // into. The target is used only when there is no focus widget or it is in another window.
        if (!at || at->window() != window())
            at = target_ ? static_cast<QWidget*>(target_) : memo_;
        if (at) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(at, &tab);
        }
    } else if (k.special == Special::Backspace || (k.special == Special::None && k.value > 0)) {
        // The caption is typed, not the character of the value. The space key's caption is
        // "Space", so it alone is mapped to a blank, while a key captioned "ab" with any positive
        // value types "ab".
        const QString typed = k.value == ' ' ? QStringLiteral(" ") : k.caption;
        if (target_) {
            if (k.special == Special::Backspace)
                target_->backspace();
            else
                target_->insert(typed);
        } else if (memo_) {
            QTextCursor c = memo_->textCursor();
            if (k.special == Special::Backspace) {
                // Without a selection, backspace first selects the character before the cursor, so
                // one removeSelectedText serves both cases. The cursor is a copy and must be set
                // back on the memo.
                if (!c.hasSelection())
                    c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            } else {
                c.insertText(typed);
            }
            memo_->setTextCursor(c);
        }
    }
    if (OnKeyClick)
        OnKeyClick(index);
}

void TTouchKeyboard::makeButtons()
{
    if (buttonsMade_)
        return;
    // The flag is set before rebuild, because rebuild makes no buttons while it is false.
    buttonsMade_ = true;
    rebuild();
}

void TTouchKeyboard::rebuild()
{
    // Old buttons are deleted first, so no button is left holding an index from an older list.
    for (TSmoothButton* b : buttons_)
        delete b;
    buttons_.clear();
    if (!buttonsMade_)
        return;
    for (int i = 0; i < KeyCount(); ++i) {
        const Key& k = keys_[size_t(i)];
        auto* b = new TSmoothButton(buttonText(k.caption), this);
        b->setFocusPolicy(Qt::NoFocus);   // the edit being typed into keeps the focus
        const TColor face = k.color == clNone ? KeyColor : k.color;
        b->SetColor(face);
        b->SetStatusVisible(false);
        b->SetFontColor(clBlack);   // every key colour in use is light enough for black text
        // The handler captures the index, not the key, and every change that reshapes the list
        // rebuilds the buttons.
        b->OnClick = [this, i](QObject*) { PressKey(i); };
        buttons_.push_back(b);
        // The keyboard may already be visible when buttons are made, so each one is shown
        // explicitly.
        b->show();
    }
    placeKeys();
}

// Each row is stretched to the full width. A row's unit is (width - gap) divided by the sum of its
// key widths, and each key gets unit times its width, minus one gap. At width 728, QWERTY row 0
// totals 12 + 2 + 0.5 = 14.5 units, so unit = 725 / 14.5 = 50 and a digit key is 47 px wide.
void TTouchKeyboard::placeKeys()
{
    if (buttons_.empty())
        return;
    std::map<int, double> rowWidth;
    int rows = 0;
    for (const Key& k : keys_) {
        rowWidth[k.row] += k.width;
        // The row count is the highest row + 1, so a row index with no keys still takes its share
        // of the height.
        rows = qMax(rows, k.row + 1);
    }
    const int gap = 3;
    // Rows share the height equally. At height 250 with 5 rows, (250 - 3) / 5 - 3 = 46 px; the
    // result never drops below MinKeyHeight.
    const int h = qMax(MinKeyHeight, (height() - gap) / qMax(rows, 1) - gap);
    std::map<int, double> x;
    for (int i = 0; i < KeyCount(); ++i) {
        const Key& k = keys_[size_t(i)];
        // A row whose widths total less than one unit is laid out as if it were one unit wide.
        const double unit = (width() - gap) / qMax(rowWidth[k.row], 1.0);
        const int left = gap + int(x[k.row]);
        const int w = qMax(1, int(unit * k.width) - gap);
        buttons_[size_t(i)]->setGeometry(left, gap + k.row * (h + gap), w, h);
        buttons_[size_t(i)]->setVisible(!k.caption.isEmpty() || k.value != 0);
        // x keeps each row's running left edge as a double, so per-key rounding does not build up
        // along the row.
        x[k.row] += unit * k.width;
    }
}

void TTouchKeyboard::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeKeys();
}

void TTouchKeyboard::showEvent(QShowEvent* e)
{
    // Buttons are made before the base show handling, and makeButtons does nothing after its first
    // call.
    makeButtons();
    QWidget::showEvent(e);
}

} // namespace platform
