// The race-day dialogs: race options, start time, integer value and the numeric password, and
// the keys of those that ask for text.
#include "racecontrol/racedialogs.h"

#include "kestrelcore/dbconnections.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "platform/ui/formkeys.h"
#include "racecontrol/infowindows.h"
#include "tests/support/pictures.h"
#include "tests/support/touchkeys.h"
#include "tests/support/widgetlookup.h"

#include "platform/ui/buttons.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/keypad.h"
#include "platform/ui/maskedit.h"
#include "shared/timeutils.h"
#include "tests/support/scripteddialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QValidator>
#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

using platform::mrNo;
using platform::mrYes;

// The first showing has no handicap series, so Manual is taken with no box. The second names
// handicap series, and each Manual click then asks first. The scripted answer decides whether Tag
// moves from 11, which goes with Auto down, to 22, which goes with Manual.
TEST(RaceOptionsDialog, AlwaysOpensWithAutoAndAsksBeforeManualForHandicapSeries)
{
    testsupport::ScriptedDialogs dialogs;
    TRaceOptions dlg;
    auto& sbAuto = testsupport::Child<platform::TSmoothButton>(dlg, "sbAuto");
    auto& sbManual = testsupport::Child<platform::TSmoothButton>(dlg, "sbManual");
    dlg.iNumFlights = 3;

    // without handicap series: Manual at once, no question
    dlg.DoActivate();
    EXPECT_EQ(dlg.Tag, 11);
    sbManual.Click();
    EXPECT_EQ(dlg.Tag, 22);
    // No box was shown for the Manual click because sSerHandicap was still empty.
    EXPECT_TRUE(dialogs.shown().empty());

    // the next showing starts with Auto again
    dlg.sSerHandicap = "Handicap, Junior handicap";
    // DoActivate runs again on the same dialog, and it puts Auto back even though Manual was taken
    // before.
    dlg.DoActivate();
    EXPECT_EQ(dlg.Tag, 11);
    EXPECT_TRUE(sbAuto.Down());
    EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(dlg, "LblHandicap").HTMLText().contains("Recommend AUTO because there are HANDICAP Series!"));

    // with handicap series: No keeps Auto, Yes takes Manual
    dialogs.onForm([](QWidget&) { return platform::mrNo; });
    sbManual.Click();
    EXPECT_EQ(dlg.Tag, 11);
    EXPECT_TRUE(sbAuto.Down());
    // The answer here is mrOk, not mrYes, and the check below shows that it takes Manual.
    dialogs.onForm([](QWidget&) { return platform::mrOk; });
    sbManual.Click();
    EXPECT_EQ(dlg.Tag, 22);
    // There are two boxes, one for each Manual click after the handicap series were set.
    EXPECT_EQ(dialogs.shown().size(), 2u);

    // Starting from off, one click turns average-lap scoring on, and AvLapPicture then returns 1.
    testsupport::Child<platform::TSmoothButton>(dlg, "asbAvLapScoring").Click();
    EXPECT_TRUE(dlg.AvLapScoring);
    EXPECT_EQ(dlg.AvLapPicture(), 1);
}

// A non-empty SequenceProblem forces Manual (Tag 22) and disables Auto, and the label shows the
// reason with its angle brackets escaped for HTML.
TEST(RaceOptionsDialog, WithoutAStartSequenceSaysWhyAndTakesManualOnly)
{
    testsupport::ScriptedDialogs dialogs;
    TRaceOptions dlg;
    auto& sbAuto = testsupport::Child<platform::TSmoothButton>(dlg, "sbAuto");
    auto& sbManual = testsupport::Child<platform::TSmoothButton>(dlg, "sbManual");
    auto& why = testsupport::Child<platform::THTMLabel>(dlg, "LblNoSequence");
    dlg.iNumFlights = 2;
    dlg.sSerHandicap = "Handicap";
    // The message holds '<' and '>', so the label has to escape them rather than read them as a
    // tag.
    dlg.SequenceProblem = "Exception loading file  data/flight_times_963Go.csv is 55574528 bytes; <at most 262144>";
    dlg.DoActivate();
    EXPECT_EQ(dlg.Tag, 22);
    EXPECT_TRUE(sbManual.Down());
    EXPECT_FALSE(sbAuto.Down());
    EXPECT_FALSE(sbAuto.isEnabled());
    EXPECT_FALSE(why.isHidden());
    EXPECT_TRUE(why.HTMLText().contains("AUTO is not possible for this race")) << why.HTMLText().toStdString();
    EXPECT_TRUE(why.HTMLText().contains("55574528 bytes; &lt;at most 262144&gt;")) << why.HTMLText().toStdString();
    EXPECT_TRUE(why.HTMLText().contains("Write down the Flight START times"));
    // The series are still named as handicap, but Auto, which cannot be taken, is not recommended.
    auto& handicap = testsupport::Child<platform::THTMLabel>(dlg, "LblHandicap");
    EXPECT_TRUE(handicap.HTMLText().contains("Handicap Series: ")) << handicap.HTMLText().toStdString();
    EXPECT_TRUE(handicap.HTMLText().contains(">Handicap<")) << handicap.HTMLText().toStdString();
    // The handicap series are still listed, but the Auto recommendation is left out while Auto is
    // disabled.
    EXPECT_FALSE(handicap.HTMLText().contains("Recommend AUTO")) << handicap.HTMLText().toStdString();
    // Auto cannot be taken; Manual stays without the handicap question (already said above).
    sbAuto.Click();
    sbManual.Click();
    EXPECT_EQ(dlg.Tag, 22);
    // No handicap question comes up even though sSerHandicap is set, because the label already
    // gives the reason.
    EXPECT_TRUE(dialogs.shown().empty());
    dlg.BtnOKClick();
    EXPECT_EQ(dlg.Tag, 22);

    // A race with its sequence: Auto again, and nothing said.
    dlg.SequenceProblem.clear();
    dlg.DoActivate();
    EXPECT_EQ(dlg.Tag, 11);
    EXPECT_TRUE(sbAuto.isEnabled());
    EXPECT_TRUE(why.isHidden());
    EXPECT_TRUE(handicap.HTMLText().contains("Recommend AUTO because there are HANDICAP Series!"));
}

// Each case types into the masked edit and calls the exit handler. In these cases 06:00:01 and
// 21:35:59 are taken silently; 06:00:00, 21:36:00 and 23:59:59 need a Yes; text that is no time of
// day is refused with a message.
TEST(StartTimeDialog, PlausibleTimesAreTakenOthersOnlyAfterYes)
{
    struct Case {
        const char* typed;
        int answer;          // 0: no question expected
        const char* result;  // NewTime afterwards ("" = unchanged 14:00:00)
    };
    const Case cases[] = {
        {"06:00:01", 0, "06:00:01"},
        {"21:35:59", 0, "21:35:59"},
        {"06:00:00", mrNo, ""},
        {"06:00:00", mrYes, "06:00:00"},
        {"21:36:00", mrNo, ""},
        {"21:36:00", mrYes, "21:36:00"},
        {"23:59:59", mrYes, "23:59:59"},
        {"25:10:00", 0, ""},   // not a time: not taken, and said why
        {"70:50:00", 0, ""},
        {"1_:3_:__", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh ScriptedDialogs and dialog for each case make shown() count only this case's
        // boxes.
        testsupport::ScriptedDialogs dialogs;
        TGetTimeDlg dlg;
        auto& mEdStartTime = testsupport::Child<platform::TMaskEdit>(dlg, "mEdStartTime");
        EXPECT_EQ(mEdStartTime.EditMask(), "!00:00:00;1;_");
        dlg.NewTime = QTime(14, 0, 0);
        dlg.DoActivate();
        EXPECT_EQ(mEdStartTime.EditText(), "14:00:00");
        // The answer is queued before typing because the question is asked inside
        // mEdStartTimeExit.
        if (c.answer)
            dialogs.answer(c.answer);
        mEdStartTime.SetText(c.typed);
        const bool taken = dlg.mEdStartTimeExit();
        // A case with no scripted answer that is not taken is one of the non-times, and each of
        // those must show exactly one box of its own.
        const bool notATime = !taken && !c.answer;
        // For example, "06:00:00" with mrNo shows one question, "06:00:01" shows none and
        // "25:10:00" shows one error box.
        EXPECT_EQ(dialogs.shown().size(), c.answer || notATime ? 1u : 0u);
        if (notATime) {
            const QString told = dialogs.texts().value(0);
            // The message opens with a quote and the typed hours, with mask blanks turned to
            // spaces and trimmed, so "1_:3_:__" gives the prefix quote-1.
            EXPECT_TRUE(told.startsWith("\"" + QString(c.typed).left(2).replace('_', ' ').trimmed())) << told.toStdString();
            EXPECT_TRUE(told.endsWith("is not a time of day (hh:mm:ss, at most 23:59:59): the start time stays 14:00:00"))
                << told.toStdString();
            // On refusal the edit is reset to show the time that is kept.
            EXPECT_EQ(mEdStartTime.EditText(), "14:00:00") << "the edit shows the time that stays";
        }
        // An empty result string means NewTime stays 14:00:00.
        EXPECT_EQ(dlg.NewTime.toString("hh:mm:ss"), *c.result ? c.result : "14:00:00");
    }
}

// Close, the window's X, is refused, and only the OK button ends ShowModal with mrOk, leaving
// NewTime untouched.
TEST(StartTimeDialog, OnlyOkCloses)
{
    testsupport::ScriptedDialogs dialogs;
    TGetTimeDlg dlg;
    dlg.NewTime = QTime(10, 30, 0);
    bool closedByX = true;
    // The handler runs while the dialog is modal: it tries Close and records the refusal, then
    // clicks OK and returns the modal result that the click set.
    dialogs.onForm([&](QWidget&) {
        closedByX = dlg.Close();
        testsupport::Child<platform::TButton>(dlg, "BtnOK").Click();
        return dlg.ModalResult();
    });
    EXPECT_EQ(dlg.ShowModal(), platform::mrOk);
    EXPECT_FALSE(closedByX);
    EXPECT_EQ(dlg.NewTime, QTime(10, 30, 0));
}

TEST(ValueDialog, MaskWidthFollowsTheMaximum)
{
    struct Case {
        int max;
        const char* mask;
        const char* typed;
        int result;
    };
    const Case cases[] = {
        {1, "9;0;_", "9", 9},     {4, "9;0;_", "99", 9},     {9, "9;0;_", "7", 7},
        {10, "99;0;_", "99", 99}, {99, "99;0;_", "123", 12}, {100, "999;0;_", "999", 999},
        {999, "999;0;_", "5", 5}, {1100, "9999;0;_", "9999", 9999}, {50000, "9999;0;_", "12345", 1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        TGetValueDialog dlg;
        auto& MaskEdit1 = testsupport::Child<platform::TMaskEdit>(dlg, "MaskEdit1");
        dlg.SetMin(0);
        dlg.SetMax(c.max);
        dlg.SetDefault(1);
        dlg.DoActivate();
        EXPECT_EQ(TGetValueDialog::MaskForMax(c.max), c.mask);
        EXPECT_EQ(MaskEdit1.EditMask(), c.mask);
        MaskEdit1.SetText(c.typed);
        // Result reads the edit's text as it stands and does not clamp to the maximum: 9 with max
        // 4 and 9999 with max 1100 come back unchanged.
        EXPECT_EQ(dlg.Result(), c.result);
    }
}

// On activation the current value wins over the default, and BtnUseDefault switches to the
// default. Empty text makes Result throw EConvertError instead of returning a number.
TEST(ValueDialog, DefaultAndUnreadableEntry)
{
    TGetValueDialog dlg;
    auto& MaskEdit1 = testsupport::Child<platform::TMaskEdit>(dlg, "MaskEdit1");
    // Max 1100 gives the four-digit mask, wide enough for both 998 and 1000.
    dlg.SetMax(1100);
    dlg.SetDefault(998);
    dlg.SetcurrentValue(1000);
    dlg.DoActivate();
    EXPECT_EQ(dlg.Result(), 1000);
    testsupport::Child<platform::TButton>(dlg, "BtnUseDefault").Click();
    EXPECT_EQ(dlg.Result(), 998);
    MaskEdit1.SetText("");
    EXPECT_THROW(dlg.Result(), EConvertError);
}

// OK is enabled only while the edit text equals the access code exactly; with no code set, no
// typing enables it.
TEST(PasswordDialog, OkOnlyForTheAccessCodeAndDigitsMasked)
{
    TpasswdFrm dlg;
    auto& Edit1 = testsupport::Child<QLineEdit>(dlg, "Edit1");
    auto& Keypad = testsupport::Child<platform::TTouchKeypad>(dlg, "Keypad");
    auto& BtnOK = testsupport::Child<platform::TButton>(dlg, "BtnOK");
    EXPECT_EQ(Edit1.echoMode(), QLineEdit::Password);
    // keypad in telephone layout: 7 8 9 / 4 5 6 / 1 2 3 / * 0 Back
    QStringList captions;
    for (int i = 0; i < Keypad.KeyCount(); ++i)
        captions << Keypad.Key(i)->Caption();
    EXPECT_EQ(captions, (QStringList{"7", "8", "9", "4", "5", "6", "1", "2", "3", "*", "0", "Back"}));
    // press finds a key's index through the captions read above, so each step names a key by its
    // caption.
    auto press = [&](const QString& caption) { Keypad.PressKey(int(captions.indexOf(caption))); };

    // no code configured: nothing typed ever enables OK
    dlg.DoActivate();
    EXPECT_FALSE(BtnOK.isEnabled());
    // '*' types nothing: the edit stays empty here and is unchanged by '*' in the steps below.
    press("*");
    EXPECT_EQ(Edit1.text(), "");
    EXPECT_FALSE(BtnOK.isEnabled());

    dlg.SetAccessCode("4821");
    struct Step {
        const char* key;
        const char* text;
        bool ok;
    };
    // 4, 8 and 2 build up to 4821, which enables OK; a fifth digit disables it; Back removes the
    // last digit and enables OK again; '*' changes nothing; a second Back leaves 482.
    const Step steps[] = {{"4", "4", false}, {"8", "48", false}, {"2", "482", false}, {"1", "4821", true},
                          {"1", "48211", false}, {"Back", "4821", true}, {"*", "4821", true}, {"Back", "482", false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        press(s.key);
        EXPECT_EQ(Edit1.text(), s.text);
        EXPECT_EQ(BtnOK.isEnabled(), s.ok);
    }
    // only digits can be typed
    QString letters = "48a1";
    int pos = 0;
    // validate is called directly because the keypad has no letter keys, and a single letter makes
    // the text Invalid.
    EXPECT_EQ(Edit1.validator()->validate(letters, pos), QValidator::Invalid);
}

// Every dialog of race control that asks for text or a number types it on its own keys: the kind
// of keys the field needs, typing into it from the first showing, buttons and tabs a finger can
// hit, the whole form on a 1024x768 screen.
TEST(DialogKeys, EachDialogTypesItsFieldOnItsOwnKeys)
{
    // The connections, race records and programme are built once; only the duty-names form uses
    // the programme and the race records.
    testsupport::ScriptedDialogs dialogs;
    TDBConnections connections;
    TRaceRecords races(connections);
    TRaceProgramme programme(connections, races);
    using Kind = platform::TFormKeys::Kind;
    struct Case {
        const char* dialog;
        std::function<std::unique_ptr<platform::TForm>()> make;
        Kind kind;
        std::vector<int> firstKeys;   // pressed before the text (the pad's Home)
        QString typed;
        std::function<QString(platform::TForm&)> result;
        QString expected;
    };
    // Each case builds its dialog fresh through make and gives the kind of keys expected, the keys
    // pressed first, the text to type and a reader for the result.
    const Case cases[] = {
        {"start time",
         [] {
             auto d = std::make_unique<TGetTimeDlg>();
             // The edit starts at 12:15:00, and PadHome followed by 1330 must give 13:30:00, the
             // mask keeping the colons and the trailing zeros.
             d->NewTime = QTime(12, 15, 0);
             return d;
         },
         Kind::Digits, {platform::TFormKeys::PadHome}, "1330",
         [](platform::TForm& f) { return testsupport::Child<platform::TMaskEdit>(f, "mEdStartTime").EditText(); },
         "13:30:00"},
        {"integer value",
         [] {
             auto d = std::make_unique<TGetValueDialog>();
             // Default and current value are both 671, so the expected 900 shows that the typed
             // digits replaced the starting value within the 300 to 1100 range.
             d->SetMin(300);
             d->SetMax(1100);
             d->SetDefault(671);
             d->SetcurrentValue(671);
             return d;
         },
         Kind::Digits, {platform::TFormKeys::PadHome}, "900",
         [](platform::TForm& f) { return QString::number(static_cast<TGetValueDialog&>(f).Result()); }, "900"},
        {"duty names",
         [&] { return std::make_unique<TGetDutyForm>(programme, races); },
         Kind::Letters, {}, "Ann Lee",
         [](platform::TForm& f) { return static_cast<TGetDutyForm&>(f).PROname(); }, "ANN LEE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        auto form = c.make();
        // The form is shown and made the active window before DoActivate, as a real showing would
        // be, so typing reaches its field from the first showing.
        form->show();
        QApplication::setActiveWindow(form.get());
        form->DoActivate();
        // ASSERT_TRUE ends the whole test, not only this case, when a dialog has no keys.
        auto* keys = form->findChild<platform::TFormKeys*>();
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys->Showing(), c.kind);
        for (int k : c.firstKeys)
            keys->Keys()->PressKey(k);
        testsupport::TypeOnKeys(*keys->Keys(), c.typed);
        // Hidden buttons are skipped; every visible one must be at least MinTouchHeight tall.
        for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->isVisible())
                EXPECT_GE(b->height(), platform::MinTouchHeight) << b->text().toStdString();
        for (const QTabBar* tabs : form->findChildren<QTabBar*>())
            EXPECT_GE(tabs->tabRect(0).height(), platform::MinTouchHeight) << "a tab";
        // expandedTo the minimum size hint makes a form laid out smaller than its contents need
        // count at the size it needs.
        const QSize size = form->frameGeometry().size().expandedTo(form->minimumSizeHint());
        EXPECT_LE(size.width(), 1024);
        // 40 pixels of the 768 are left for the title bar.
        EXPECT_LE(size.height(), 768 - 40) << "a title bar above it";
        testsupport::KeepPicture(*form, QString("keys-") + c.dialog);
        // The duty form gives typed letters back in upper case: "Ann Lee" reads "ANN LEE".
        EXPECT_EQ(c.result(*form), c.expected);
    }
}
