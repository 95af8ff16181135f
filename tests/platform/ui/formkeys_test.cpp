/*
 * TFormKeys chooses a touch key panel for each field of a form: a number pad for fields that take
 * only digits (digit masks, integer validators, or a kind set by hand) and letters for everything
 * else. The first test checks that classification through KindOf on single widgets. The second
 * types through the panel's TTouchKeyboard into whichever field has focus, moving with its Next
 * and Prev keys, and checks Home, Enter in a memo versus in an edit, upper-case letters and a
 * steady panel height. The last checks that a form of digit fields only sizes its panel to the
 * narrow pad width.
 */
#include "platform/ui/formkeys.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/touchkeyboard.h"
#include "tests/support/touchkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QIntValidator>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using platform::TFormKeys;
using platform::TMaskEdit;
using platform::TTouchKeyboard;
using Kind = TFormKeys::Kind;
using testsupport::TypeOnKeys;

namespace {

// Builds a TMaskEdit from a design-time mask string; with no parent the caller owns it, which is
// why the classification loop deletes each widget.
TMaskEdit* masked(const QString& designMask, QWidget* parent = nullptr)
{
    auto* e = new TMaskEdit(parent);
    e->SetEditMask(designMask);
    return e;
}

} // namespace

TEST(FormKeys, ANumberPadForDigitsAndTimesLettersForTheRest)
{
    auto* byValidator = new QLineEdit;
    byValidator->setValidator(new QIntValidator(byValidator));
    auto* list = new QComboBox;
    list->setEditable(true);
    auto* setByHand = new QLineEdit;
    // SetKind overrides the classification of an edit that would otherwise get letters.
    TFormKeys::SetKind(setByHand, Kind::Digits);
    const struct {
        const char* field;
        QWidget* widget;
        Kind kind;
    } cases[] = {
        {"a time", masked("!00:00:00;1;_"), Kind::Digits},
        {"a number of four digits", masked("9999;0;_"), Kind::Digits},
        {"a mask of letters", masked(">LLL;0;_"), Kind::Letters},
        {"a mask of letters and digits", masked("L000;0;_"), Kind::Letters},
        {"a number by its validator", byValidator, Kind::Digits},
        {"a plain edit", new QLineEdit, Kind::Letters},
        {"a typed-into list", list, Kind::Letters},
        {"a memo", new QPlainTextEdit, Kind::Letters},
        {"an edit said to take digits", setByHand, Kind::Digits},
    };
    // Every case widget is parentless, so each is deleted right after its check; the validator
    // goes with its edit as its child.
    for (const auto& c : cases) {
        EXPECT_EQ(TFormKeys::KindOf(c.widget), c.kind) << c.field;
        delete c.widget;
    }
}

TEST(FormKeys, TypeIntoTheFocusedFieldWithItsKindOfKeys)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* name = new QLineEdit(&form);
    auto* time = masked("!00:00:00;1;_", &form);
    auto* notes = new QPlainTextEdit("Weather:", &form);
    auto* ok = new QPushButton("OK", &form);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    // The panel is a child of the form, the form whose focused fields it follows.
    auto* keys = new TFormKeys(&form);
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(time), static_cast<QWidget*>(notes),
                       static_cast<QWidget*>(ok), static_cast<QWidget*>(keys)})
        layout->addWidget(w);
    time->SetText("12:00:00");
    form.show();
    // The form must be the active window for setFocus and the hasFocus checks below to reflect
    // real focus.
    QApplication::setActiveWindow(&form);
    // Height with the letters showing, compared after the panel switches to the number pad.
    const int height = keys->height();
    EXPECT_GE(keys->minimumSizeHint().width(), TFormKeys::LettersWidth) << "a name needs the letters";

    TTouchKeyboard& k = *keys->Keys();
    name->setFocus();
    ASSERT_EQ(keys->Showing(), Kind::Letters);
    TypeOnKeys(k, "Ann Lee");
    // Letters typed on the keys arrive upper case in the edit.
    EXPECT_EQ(name->text(), "ANN LEE");

    // Next goes on to the time: the number pad, Home, and the time typed over from its start.
    k.PressKey(TFormKeys::LettersNext);
    ASSERT_TRUE(time->hasFocus());
    ASSERT_EQ(keys->Showing(), Kind::Digits);
    // Home puts the cursor at the mask's start so "1030" overwrites hours and minutes, turning
    // "12:00:00" into "10:30:00" and leaving the seconds.
    k.PressKey(TFormKeys::PadHome);
    TypeOnKeys(k, "1030");
    EXPECT_EQ(time->EditText(), "10:30:00");
    EXPECT_EQ(keys->height(), height) << "the panel keeps its height between kinds";

    // A memo: letters, and Enter starts a new line.
    notes->setFocus();
    // Cursor at the end so the new line is added after "Weather:".
    notes->moveCursor(QTextCursor::End);
    ASSERT_EQ(keys->Showing(), Kind::Letters);
    k.PressKey(TFormKeys::LettersEnter);
    TypeOnKeys(k, "Dry");
    EXPECT_EQ(notes->toPlainText(), "Weather:\nDRY");
    EXPECT_TRUE(form.isVisible()) << "Enter in a memo is a new line, not the default button";

    // Prev goes back; the pad's Enter in an edit is the Return key: the default button.
    k.PressKey(TFormKeys::LettersPrev);
    ASSERT_TRUE(time->hasFocus());
    // The pad's Enter reaches the time edit as Return, which presses the default OK button and
    // accepts the dialog.
    k.PressKey(TFormKeys::PadEnter);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(FormKeys, AFormOfNumbersOnlyGetsTheNarrowPad)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    // A mask of two digit places, so the form has no field that needs letters.
    layout->addWidget(masked("99;0;_", &form));
    auto* keys = new TFormKeys(&form);
    layout->addWidget(keys);
    form.show();
    // With digit fields only, the panel asks for exactly the pad width rather than the letters
    // width.
    EXPECT_EQ(keys->minimumSizeHint().width(), TFormKeys::PadWidth);
    EXPECT_GE(form.width(), TFormKeys::PadWidth) << "the form is laid out for its keys";
    EXPECT_LE(keys->Keys()->width(), TFormKeys::PadWidth);
}
