// Every Kestrel window at its normal size, as the race officer meets it on the demo day: each
// visible label, button and grid header readable whole (its text no wider than its room by the
// font's metrics) and every tap target at least 44 px; race control's texts also at least 16 px.
// RACEDAY_GRAB_DIR=<folder> keeps each window measured as a PNG.
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/legibility.h"
#include "tests/support/widgetlookup.h"

#include "kestrelcore/dm3.h"
#include "racecontrol/admindataform.h"
#include "racecontrol/controlboxform.h"
#include "racecontrol/helpwindow.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/lamptest.h"
#include "racecontrol/racedialogs.h"
#include "racecontrol/racesetup.h"
#include "racecontrol/shortencourse.h"
#include "results/raceendcountdown.h"
#include "results/resultsdialogs.h"
#include "results/core/resultslogic.h"
#include "shared/ui/confirm.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <functional>

namespace {

// Adds only the firstRaceChosen helper to the wired results fixture; every window the test
// measures comes from the fixture's members or is built inside the test.
class KestrelLegibility : public mwtest::WiredResultsFixture {
protected:

    // The demo day's first race (four flights) chosen on the main window.
    void firstRaceChosen()
    {
        // The programme grid is only filled by startUpSetup, so it has to run before the tap on
        // row 1.
        startUpSetup();
        tap(1, TProgrammeGrid::Col::colNextRace);
    }
};

using testsupport::MeasuredAsShown;

} // namespace

// Each window's check returns the problems it found as lines of text, and an empty list counts as
// a pass. All the checks run in one test, so a single failing window does not hide the others.
TEST_F(KestrelLegibility, EveryWindowShowsItsTextsWholeAndItsTargetsAFingerWide)
{
    // The demo event's two categories, shown as results columns.
    db->exec("INSERT INTO tblcategories (ecnEvent, ecnName, ecnOrder) SELECT evtID, 'Age', 1 FROM tblevents"
             " WHERE evtName = 'Sunday Series'");
    // Each category row takes its event from the 'Sunday Series' row in tblevents, so no event id
    // is written into the test.
    db->exec("INSERT INTO tblcategories (ecnEvent, ecnName, ecnOrder) SELECT evtID, 'Gender', 2 FROM tblevents"
             " WHERE evtName = 'Sunday Series'");
    // The inline UNION ALL gives two rows, and the join keeps only the category named 'Age', so
    // that category gets exactly two items: Junior and Senior.
    db->exec("INSERT INTO tblcategoryitems (eciCategory, eciValue) SELECT ecnID, v FROM tblcategories"
             " JOIN (SELECT 'Junior' v UNION ALL SELECT 'Senior') i ON ecnName = 'Age'");
    // Works the same way for 'Gender', which gets the items F and M.
    db->exec("INSERT INTO tblcategoryitems (eciCategory, eciValue) SELECT ecnID, v FROM tblcategories"
             " JOIN (SELECT 'F' v UNION ALL SELECT 'M') i ON ecnName = 'Gender'");
    // The category rows are inserted first, so they are already in the database when the race is
    // chosen.
    firstRaceChosen();
    // This makes calc and ctrl, which the "pursuit calculator" and "pursuit start" entries measure
    // later.
    MakePursuitWindows();

    // Race control is read from further away than the other windows: none of its texts is small.
    const testsupport::TextRules raceControlText{.minTextPx = 16};
    // Pairs a window's name, used in the failure message, with a lambda that runs only when the
    // loop reaches it.
    struct Form {
        const char* name;
        std::function<QStringList()> measure;
    };
    // The lambdas capture by reference and run one after another in array order. Changes an entry
    // makes to shared windows are not undone unless the entry undoes them itself, so later entries
    // see them.
    const Form forms[] = {
        {"main window", [&] { return MeasuredAsShown(*form, "mainwindow"); }},
        {"race control", [&] { return MeasuredAsShown(*raceCtrl, "racecontrol", raceControlText); }},
        {"race control, manual race", [&] {
             // Nothing in this entry resets the start button, so the race control windows measured
             // after it are measured after this call.
             race->Engine.ShowStartBtnManualRace();
             return MeasuredAsShown(*raceCtrl, "racecontrol-manual", raceControlText);
         }},
        {"race control, every row that comes and goes shown", [&] {
             // The changes go straight into the model through a reference. Render is called only
             // after all of them, so the window shows them together.
             TRaceModel& m = raceCtrl->Model();
             // Flight 2 gets a status with a detail line and the colour red, so that row is
             // measured with both of its texts.
             m.BtnFlight[2].StatusText = "Recalled";
             m.BtnFlight[2].StatusDetail = "new start 10:14:00";
             m.BtnFlight[2].StatusColor = platform::clRed;
             m.NextFlight = {2, true, "Solo", "04:00"};
             m.FollowedBy = {3, true, "Handicap", "09:00"};
             m.LblALLStartedVisible = true;
             m.PnlIndicatorsVisible = true;
             // The status bar has four panels, and the third one is left empty.
             m.StatusBar1 = {"Bell", "2", "", "LBX Cmds:"};
             m.StatusBar1Visible = true;
             // This long error and the long box-state message give the two warning rows their
             // widest texts.
             raceCtrl->ShowError("Lost connection to Database - race data is kept and written when it is back");
             raceCtrl->ShowBoxState(false, QString::fromUtf8("Control box not answering \u2014 lamps and horns may not be working"));
             raceCtrl->SetPollStatusShown(true);
             raceCtrl->SetSignOnStatusVisible(true);
             raceCtrl->findChild<QAction*>("ActnEnableGoFast")->trigger();   // the "Go FAST" box
             raceCtrl->Render();
             return MeasuredAsShown(*raceCtrl, "racecontrol-everyrow", raceControlText);
         }},
        {"results, four flights started, categories shown", [&] {
             // The flight is marked as started before DoActivate, so the results window is
             // activated as for a race that is under way.
             dm1->RaceModel.FlightHasStarted = true;
             results->DoActivate();
             QStringList found = MeasuredAsShown(*results, "results");
             // The finish's time of day is read without scrolling sideways.
             QHeaderView* head = ui().Grid().horizontalHeader();
             // This is the right edge of the finish time column in viewport coordinates. For
             // example, a section at 600 px that is 90 px wide ends at 690, and that is reported
             // if the viewport is only 680 px wide.
             const int tod = head->sectionViewportPosition(results::cFinishTime) + head->sectionSize(results::cFinishTime);
             if (tod > ui().Grid().viewport()->width())
                 found << QStringLiteral("Finish ToD ends at %1 px, the grid shows %2").arg(tod).arg(ui().Grid().viewport()->width());
             // A boat's category chosen from its drop-down in the grid.
             results->show();
             // Opening the editor on row 0's second category cell puts its drop-down on screen, so
             // the next measurement includes it.
             ui().Grid().edit(ui().Grid().model()->index(0, results::cCat2));
             // The same window is measured a second time, and its findings are added to those of
             // the first measurement and the column check.
             found << testsupport::UnreadableTextsAndSmallTargets(*results);
             return found;
         }},
        {"results, pursuit end countdown", [&] {
             // The countdown is shown with a long text, then measured.
             results->ShowRaceEndCountdown(true, "02:59 until Pursuit Ends", platform::clFuchsia, 40);
             QStringList found = MeasuredAsShown(*results, "results-countdown");
             // The countdown is switched off again with clBtnFace and 0, so it stays off in the
             // entries measured later.
             results->ShowRaceEndCountdown(false, QString(), platform::clBtnFace, 0);
             return found;
         }},
        {"pursuit calculator", [&] { return MeasuredAsShown(*calc, "pursuitcalc"); }},
        {"pursuit start", [&] { return MeasuredAsShown(*ctrl, "pursuitstart"); }},
        {"admin data", [&] {
             // Admin data is opened through the main window's action. The form it creates is then
             // found as a child of the main window.
             form->Day().ActnHAdminData();
             auto* admin = form->findChild<TAdminDataForm*>();
             return MeasuredAsShown(*admin, "admindata");
         }},
        {"control box check", [&] {
             // The TDM3 and the box live only inside this entry. The box gets a lambda returning
             // an empty std::optional, TPause::None() and a lambda that does nothing.
             TDM3 dm3(nullptr, QString());
             TControlBoxForm box(dm3, {[] { return std::optional<QStringList>(); }, TPause::None(), [] {}});
             box.DoActivate();
             return MeasuredAsShown(box, "controlbox");
         }},
        {"setup", [&] {
             TRaceSetupDlg setup(*dm1);
             // The date is set before DoActivate, so the dialog is activated with today's date
             // already in place.
             setup.SetDate(QDate::currentDate());
             setup.DoActivate();
             QStringList found = MeasuredAsShown(setup, "setup");
             // The date picker's calendar as it drops down.
             QWidget* calendar = testsupport::Child<QDateEdit>(setup, "TemplateDatePicker").calendarWidget()->window();
             // The calendar's window has not been dropped down yet, so adjustSize gives it its own
             // size before it is measured. Its findings are then added to the dialog's.
             calendar->adjustSize();
             return found + MeasuredAsShown(*calendar, "setup-calendar");
         }},
        {"duty names", [&] {
             TGetDutyForm duty(dm1->Programme, dm1->RaceRecords);
             duty.DoActivate();
             return MeasuredAsShown(duty, "duty");
         }},
        {"start time", [&] {
             TGetTimeDlg d;
             return MeasuredAsShown(d, "starttime");
         }},
        {"value", [&] {
             TGetValueDialog d;
             return MeasuredAsShown(d, "value");
         }},
        {"password", [&] {
             TpasswdFrm d;
             return MeasuredAsShown(d, "password");
         }},
        {"race options", [&] {
             TRaceOptions d;
             d.show();
             d.DoActivate();   // the race's texts, as the main window asks
             return MeasuredAsShown(d, "raceoptions");
         }},
        {"race options without a start sequence", [&] {
             TRaceOptions d;
             // Two flights, a handicap series and a long problem text give this dialog the extra
             // rows that the plain race options entry does not show.
             d.iNumFlights = 2;
             d.sSerHandicap = "Handicap";
             d.SequenceProblem = "Exception loading file  data/flight_times_963Go.csv is 55574528 bytes; <at most 262144>";
             d.show();
             d.DoActivate();   // the reason, and the reminder of a handicap race
             return MeasuredAsShown(d, "raceoptions-nosequence");
         }},
        {"shorten course", [&] {
             // The window is given four class names.
             TShortenCourseWin d({"ILCA", "Solo", "Handicap", "Junior"});
             return MeasuredAsShown(d, "shorten");
         }},
        {"lamp test", [&] {
             // The lamp test is built on race control's engine and has race control as its parent.
             TTestLampsFrm d(race->Engine, true, raceCtrl.get());
             return MeasuredAsShown(d, "lamps");
         }},
        {"help", [&] {
             THelpWindow d;
             return MeasuredAsShown(d, "help");
         }},
        {"confirmation after a long one", [&] {
             // The one form shows a long message, then a short one.
             TProConfirm c;
             // Each question goes through the full sequence: sizing for the text, setting the
             // message, showing and activating. processEvents then lets queued events run before
             // the next question.
             auto ask = [&c](const QString& text) {
                 c.FitConfirm(text);
                 c.Msg = ConfirmHtml(text);
                 c.show();
                 c.DoActivate();
                 QApplication::processEvents();
             };
             // The text is twenty copies of a sentence ending in \r. The short question that
             // follows checks that the form shrinks back, and a height over 200 px after it is
             // reported.
             ask(QString("A long question about the race and what it means for every boat in it.\r").repeated(20));
             ask("Finish this race?");
             QStringList found = MeasuredAsShown(c, "confirm");
             if (c.height() > 200)
                 found << QStringLiteral("the confirmation is %1 px high for one line").arg(c.height());
             return found;
         }},
        {"set flight start times", [&] {
             TSetFlightStartTimesFrm d(dm1->RaceRecords.ThisRace, dm1->RaceClock);
             return MeasuredAsShown(d, "flightstarts");
         }},
        {"category data", [&] {
             TCategoryData d(*dm4, dm1->RaceRecords.ThisRace);
             return MeasuredAsShown(d, "categories");
         }},
        {"message window", [&] {
             TMessageWinFacts facts(*dm1, *dm2);
             TMessageWin d(facts);
             return MeasuredAsShown(d, "messages");
         }},
    };
    // Each entry is measured once. Its findings are joined with newlines, so a failure prints all
    // of them, followed by the entry's name.
    for (const Form& f : forms)
        EXPECT_EQ(f.measure().join("\n").toStdString(), "") << f.name;
}
