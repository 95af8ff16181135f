#pragma once
// The on-screen keys of a form that asks for typed text, for a station without a keyboard: one
// keyboard (TTouchKeyboard) below the form's fields that types into whichever field of the form
// has the focus: a number pad while that field takes only digits or a time, the letter keys
// while it takes names or notes. A tap on a field gives it the focus, and with it the keys.
// A physical keyboard keeps working beside it.
// When the form shows, the keys type into the focused field; with none focused, the first field
// takes the focus. Every edit of the form is made at least a finger high.
//
// Usage: put the panel into the form's layout, below its fields:
//     layout->addWidget(new platform::TFormKeys(this));
// The panel's height is the same for both kinds of keys, so the form does not jump when the
// focus moves between a number and a name; its least width is that of the widest keys that the
// form's fields need (letters about 720 px, the number pad about 320 px).
//
// The number pad's Home and End move the cursor to the start and end of the field (a time is
// then typed over from its start), its Enter is the Return key (a dialog's default button).
// The letter keys' Prev and Next move the focus to the previous and next field, their Enter is
// the Return key (a new line in a memo, a dialog's default button in an edit).
#include <QList>
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace platform {

class TTouchKeyboard;

class TFormKeys : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Letters, Digits };

    // Keys for the fields inside `form` (the panel's parent).
    explicit TFormKeys(QWidget* form);

    // The keys a field gets: Digits for an edit whose input mask has only digit positions (a
    // time's ':' and the mask's other literals aside) or whose validator takes only numbers,
    // Letters for every other edit, typed-into list and memo. SetKind overrides it for one field.
    static Kind KindOf(const QWidget* field);
    static void SetKind(QWidget* field, Kind kind);

    TTouchKeyboard* Keys() const { return keys_; }
    Kind Showing() const { return kind_; }
    // The field the keys type into now (nullptr before any field had the focus).
    QWidget* Field() const { return field_; }

    // Key indexes of the program's own keys on each kind.
    static constexpr int PadHome = 0, PadEnd = 1, PadEnter = 13;
    static constexpr int LettersPrev = 58, LettersNext = 59, LettersEnter = 60;
    static constexpr int PadWidth = 320, LettersWidth = 720;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void follow(QWidget* field);
    void showKeys(Kind kind);
    void keyClicked(int index);
    void sendKey(int key);
    QList<QWidget*> fields() const;   // the form's typed fields

    QPointer<QWidget> form_;
    QPointer<QWidget> field_;
    TTouchKeyboard* keys_ = nullptr;
    Kind kind_ = Kind::Letters;
};

} // namespace platform
