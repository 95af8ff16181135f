#pragma once
#include "platform/image/colors.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>


namespace platform {

class TSmoothButton;

// The on-screen keyboard of the touch stations. Keys are addressed by their index in the key
// list; the keyboard builds the standard keys of a type and the program changes keys by index.
// Keys lie in rows; each row is scaled to the keyboard's width and the rows share its height
// (never below MinKeyHeight). The key buttons are made when the keyboard first shows (or when
// KeyButton asks for one): a form builds its keyboard with the form, and most forms of a station
// are rarely opened; until then the keys are only their list.
//
// A tap on a key types into the target edit or memo (a key with a value types its caption, a
// backspace key deletes the character before the cursor, a key of value 9 moves the focus on to
// the next field as the Tab key does) and then runs OnKeyClick(index).
//
// Layout files (our own format, one key per line):
//   # a comment
//   row                         starts a new row of keys
//   key Q                       a key that types "Q"
//   key "<---" width=1.5 value=8 special=backspace shift=Backspc color=$A4A0A0
// A caption or shift caption with blanks is quoted (shift="Back space"); a quote character itself
// cannot be written; width is in standard keys; value 0 types nothing.
class TTouchKeyboard : public QWidget {
    Q_OBJECT
public:
    enum KbdType { ktQWERTY = 0, ktAZERTY = 1, ktDVORAK = 2, ktNUMERIC = 3, ktCELLPHONE = 4, ktQWERTZ = 5, ktCUSTOM = 6 };
    enum class Special { None, Backspace, Application };

    struct Key {
        QString caption;
        QString shiftCaption;
        int value = 0;              // character code typed; 0 types nothing
        Special special = Special::None;
        TColor color = clNone;      // clNone: the keyboard's key colour
        double width = 1.0;         // in standard keys
        int row = 0;
    };

    explicit TTouchKeyboard(QWidget* parent = nullptr);

    static constexpr int MinKeyHeight = 44;
    // A layout file is a few KB; a larger file is refused without being read.
    static constexpr qint64 MaxLayoutBytes = 64 * 1024;

    int KeyboardType() const { return type_; }
    // Builds the standard keys of a type (0..6; others are ignored). The custom type starts as
    // the standard custom layout until a layout file is loaded.
    void SetKeyboardType(int type);
    // Loads keys from a layout file (see above); false (keys unchanged) when it cannot be read, is
    // larger than MaxLayoutBytes, is not UTF-8 text, or holds no key. `error` names the file and
    // the line at fault.
    bool LoadKeybdLayout(const QString& fileName, QString* error = nullptr);
    // Takes its keys from layout text (the file format above); false (keys unchanged) when the
    // text is not understood.
    bool SetLayout(const QString& text, QString* error = nullptr);
    // Reads and parses a layout file as LoadKeybdLayout does, without a keyboard (a check at
    // start-up).
    static bool ReadLayoutFile(const QString& fileName, std::vector<Key>& keys, QString* error = nullptr);
    // Parses layout text into keys; false when a line is not understood or no key is given.
    static bool ParseLayout(const QString& text, std::vector<Key>& keys, QString* error = nullptr);
    // The keys as layout text that ParseLayout reads back to the same keys; false (text empty)
    // when a caption holds a quote character, which the format cannot carry.
    static bool FormatLayout(const std::vector<Key>& keys, QString& text, QString* error = nullptr);
    // Writes the keys as they are now to a layout file: to a temporary file first, which then
    // replaces the old one, so a failed write leaves the old file whole. False with `error` set.
    bool SaveKeybdLayout(const QString& fileName, QString* error = nullptr) const;

    int KeyCount() const { return static_cast<int>(keys_.size()); }
    const Key& KeyAt(int index) const;       // index outside the list: an empty key
    void SetKey(int index, const Key& key);  // keeps the key's row and width
    void SetKeyCaption(int index, const QString& caption, int value, Special special, TColor color);
    void SetKeyWidth(int index, double width);
    void DeleteKey(int index);
    // The button of key `index` (made now, with the others, if the keyboard has not shown yet).
    TSmoothButton* KeyButton(int index);

    // Where the keys type: an edit, or a memo; nullptr types nowhere.
    void SetTarget(QLineEdit* edit)
    {
        target_ = edit;
        memo_ = nullptr;
    }
    void SetMemoTarget(QPlainTextEdit* memo)
    {
        target_ = nullptr;
        memo_ = memo;
    }
    QLineEdit* Target() const { return target_; }
    QPlainTextEdit* TargetMemo() const { return memo_; }
    // From now on the keys type into whichever edit, memo or typed-into list (an editable
    // drop-down) inside `scope` has the focus; the target stays where it was while a control
    // without text (a button, a tick box) has it.
    void FollowFocus(QWidget* scope);
    // The edit a control's typing goes to: the edit itself, an editable drop-down's edit, else
    // nullptr.
    static QLineEdit* TypedEdit(QWidget* control);
    // A tap on key `index` as a user's finger would do it.
    void PressKey(int index);

    TColor KeyColor = 0xF0F0F0;
    std::function<void(int index)> OnKeyClick;

    // The keys of a standard type (no widgets).
    static std::vector<Key> StandardKeys(int type);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void makeButtons();   // once: from then on every change of the keys rebuilds them at once
    void rebuild();
    void updateButton(int index);
    void placeKeys();
    int type_ = -1;
    std::vector<Key> keys_;
    std::vector<TSmoothButton*> buttons_;
    bool buttonsMade_ = false;
    QPointer<QLineEdit> target_;
    QPointer<QPlainTextEdit> memo_;
};

} // namespace platform
