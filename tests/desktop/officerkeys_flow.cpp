// The race officer at a station without a keyboard, by taps alone (touch-only mode): Kestrel
// starts up and asks for the duty team, which is refused without a PRO name and taken once the
// name is typed on the form's keys; later the officer moves a race's expected start on the
// start-time dialog's number pad.
#include "tests/desktop/bench.h"
#include "tests/support/widgetlookup.h"
#include "tests/support/kestrel/mwfixture.h"
#include "tests/support/pictures.h"

#include "platform/ui/buttons.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/touchkeyboard.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/racedialogs.h"

#include <QAbstractItemView>

using namespace desktop;

namespace {

constexpr int SundaySeriesRace1 = 1;

class OfficerKeysOnTheScreen : public mwtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        platform::setDialogService(nullptr);   // real boxes
        dutyForm = std::make_unique<TGetDutyForm>(dm1->Programme, dm1->RaceRecords);
        timeDlg = std::make_unique<TGetTimeDlg>();
        TRaceDayDesk::Helpers helpers = form->Day().helpers();
        helpers.dutyForm = dutyForm.get();
        helpers.getTime = timeDlg.get();
        form->Day().SetHelpers(helpers);
        form->Day().Programme().SetQuestions(form->Day());   // the main window's own questions: the real dialogs
    }
    void TearDown() override
    {
        CloseModalWindows();
        if (form)
            form->hide();
        if (form)
            form->Day().SetHelpers({});
        dutyForm.reset();
        timeDlg.reset();
        MainWindowFixture::TearDown();
    }

    // Kestrel's start-up as far as its main window, the duty form answered by `duty`.
    void startUp(std::function<void(QWidget&)> duty)
    {
        dm1->Settings.GetDutyNames = true;
        answers.Then("Duty Information", std::move(duty));
        form->Show();
        ASSERT_TRUE(answers.Done());
        ASSERT_TRUE(WaitFor("the main window active after the duty form", [this] { return form->isActiveWindow(); }));
    }

    // The on-screen keys of a window; nullptr (and the test fails) when it shows none.
    static platform::TTouchKeyboard* keysOf(QWidget& window)
    {
        auto* keys = window.findChild<platform::TFormKeys*>();
        if (keys && keys->isVisible())
            return keys->Keys();
        ADD_FAILURE() << "no keys on " << window.windowTitle().toStdString() << "\n" << OnScreen().toStdString();
        return nullptr;
    }

    std::unique_ptr<TGetDutyForm> dutyForm;
    std::unique_ptr<TGetTimeDlg> timeDlg;
    Answers answers;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(OfficerKeysOnTheScreen, StartUpTakesTheDutyTeamTypedOnTheKeys)
{
    startUp([this](QWidget& window) {
        auto& duty = static_cast<TGetDutyForm&>(window);
        // Without a PRO name the form stays open.
        answers.Press("Please enter the PRO Name at least!", "OK");
        Tap(testsupport::Child<platform::TButton>(duty, "btnSave"));
        ASSERT_TRUE(duty.isVisible());
        platform::TTouchKeyboard* keys = keysOf(duty);
        ASSERT_TRUE(keys);
        ASSERT_TRUE(TapToType(testsupport::Child<QLineEdit>(duty, "PRO_name")));
        TypeOn(*keys, "Ann Lee");
        ASSERT_TRUE(TapToType(testsupport::Child<QLineEdit>(duty, "ARO_name")));
        TypeOn(*keys, "Bo Tan");
        testsupport::KeepPicture(duty, "duty-form-keys");
        Tap(testsupport::Child<platform::TButton>(duty, "btnSave"));
    });
    EXPECT_FALSE(dutyForm->isVisible());
    EXPECT_EQ(db->value("SELECT CONCAT(duiPRO_name, '|', duiARO_name) FROM duty_userinfo"), "ANN LEE|BO TAN");
}

TEST_F(OfficerKeysOnTheScreen, AStartTimeIsMovedOnTheNumberPad)
{
    startUp([](QWidget& window) {
        auto& duty = static_cast<TGetDutyForm&>(window);
        platform::TTouchKeyboard* keys = keysOf(duty);
        ASSERT_TRUE(keys);
        ASSERT_TRUE(TapToType(testsupport::Child<QLineEdit>(duty, "PRO_name")));
        TypeOn(*keys, "Ann Lee");
        Tap(testsupport::Child<platform::TButton>(duty, "btnSave"));
    });

    answers.Press("Change Race Start Time?", "Yes");
    answers.Then("Set the (expected) Start time for the Race", [](QWidget& window) {
        auto& dlg = static_cast<TGetTimeDlg&>(window);
        platform::TTouchKeyboard* pad = keysOf(dlg);
        ASSERT_TRUE(pad);
        auto& startTime = testsupport::Child<platform::TMaskEdit>(dlg, "mEdStartTime");
        ASSERT_TRUE(TapToType(startTime));
        Tap(*pad->KeyButton(platform::TFormKeys::PadHome));
        TypeOn(*pad, "1330");
        EXPECT_EQ(startTime.EditText().left(5), "13:30");
        testsupport::KeepPicture(dlg, "start-time-keys");
        Tap(testsupport::Child<platform::TButton>(dlg, "BtnOK"));
    });
    platform::TStringGrid& grid = mainControls().Grid();
    const QModelIndex cell = grid.model()->index(SundaySeriesRace1, int(TProgrammeGrid::colStartTime));
    static_cast<QAbstractItemView&>(grid).scrollTo(cell);
    Tap(*grid.viewport(), grid.visualRect(cell).center());
    answers.Done();
    EXPECT_FALSE(timeDlg->isVisible());
    EXPECT_EQ(form->Day().Programme().Cells(SundaySeriesRace1).StartTime, "13:30");
}
