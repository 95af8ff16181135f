// Every Kestrel window at its normal size, as the race officer meets it on the demo day: each
// visible label, button and grid header readable whole (its text no wider than its room by the
// font's metrics) and every tap target at least 44 px. RACEDAY_GRAB_DIR=<folder> keeps each
// window measured as a PNG.
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/legibility.h"
#include "tests/support/pictures.h"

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
#include "results/resultslogic.h"
#include "shared/confirm.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <functional>

namespace {

class KestrelLegibility : public mwtest::WiredResultsFixture {
protected:
    KestrelLegibility() : WiredResultsFixture(true) {}

    // The demo day's first race (four flights) chosen on the main window.
    void firstRaceChosen()
    {
        startUpSetup();
        tap(1, TProgrammeGrid::Col::colNextRace);
    }
};

// Shows the window at the size it opens with and lists what cannot be read or hit.
QStringList measured(QWidget& w, const QString& name)
{
    w.show();
    QApplication::processEvents();
    testsupport::KeepPicture(w, "legible-" + name);
    QStringList found = testsupport::UnreadableTextsAndSmallTargets(w);
    w.hide();
    return found;
}

} // namespace

TEST_F(KestrelLegibility, EveryWindowShowsItsTextsWholeAndItsTargetsAFingerWide)
{
    // The demo event's two categories, shown as results columns.
    db->exec("INSERT INTO tblcategories (ecnEvent, ecnName, ecnOrder) SELECT evtID, 'Age', 1 FROM tblevents"
             " WHERE evtName = 'Sunday Series'");
    db->exec("INSERT INTO tblcategories (ecnEvent, ecnName, ecnOrder) SELECT evtID, 'Gender', 2 FROM tblevents"
             " WHERE evtName = 'Sunday Series'");
    db->exec("INSERT INTO tblcategoryitems (eciCategory, eciValue) SELECT ecnID, v FROM tblcategories"
             " JOIN (SELECT 'Junior' v UNION ALL SELECT 'Senior') i ON ecnName = 'Age'");
    db->exec("INSERT INTO tblcategoryitems (eciCategory, eciValue) SELECT ecnID, v FROM tblcategories"
             " JOIN (SELECT 'F' v UNION ALL SELECT 'M') i ON ecnName = 'Gender'");
    firstRaceChosen();
    MakePursuitWindows();

    struct Form {
        const char* name;
        std::function<QStringList()> measure;
    };
    const Form forms[] = {
        {"main window", [&] { return measured(*form, "mainwindow"); }},
        {"race control", [&] { return measured(*raceCtrl, "racecontrol"); }},
        {"race control, manual race", [&] {
             dm1->Engine.ShowStartBtnManualRace();
             return measured(*raceCtrl, "racecontrol-manual");
         }},
        {"results, four flights started, categories shown", [&] {
             dm1->RaceModel.FlightHasStarted = true;
             results->DoActivate();
             QStringList found = measured(*results, "results");
             // The finish's time of day is read without scrolling sideways.
             QHeaderView* head = results->ACGResults->horizontalHeader();
             const int tod = head->sectionViewportPosition(results::cFinishTime) + head->sectionSize(results::cFinishTime);
             if (tod > results->ACGResults->viewport()->width())
                 found << QStringLiteral("Finish ToD ends at %1 px, the grid shows %2").arg(tod).arg(results->ACGResults->viewport()->width());
             // A boat's category chosen from its drop-down in the grid.
             results->show();
             results->ACGResults->edit(results->ACGResults->model()->index(0, results::cCat2));
             found << testsupport::UnreadableTextsAndSmallTargets(*results);
             return found;
         }},
        {"results, pursuit end countdown", [&] {
             ShowCountdownOn(*results->btnFinishRace, true, "02:59 until Pursuit Ends", platform::clFuchsia, 40);
             QStringList found = measured(*results, "results-countdown");
             ShowCountdownOn(*results->btnFinishRace, false, QString(), platform::clBtnFace, 0);
             return found;
         }},
        {"pursuit calculator", [&] { return measured(*calc, "pursuitcalc"); }},
        {"pursuit start", [&] { return measured(*ctrl, "pursuitstart"); }},
        {"admin data", [&] {
             form->ActnHAdminData();
             auto* admin = form->findChild<TAdminDataForm*>();
             return measured(*admin, "admindata");
         }},
        {"control box check", [&] {
             TDM3 dm3(nullptr, QString());
             TControlBoxForm box(dm3, {[] { return std::optional<QStringList>(); }, TPause::None(), [] {}});
             box.DoActivate();
             return measured(box, "controlbox");
         }},
        {"setup", [&] {
             TRaceSetupDlg setup(dm1->Programme, dm1->RaceRecords, dm1->DBConnections, dm1->RaceRecords.ManualMode);
             setup.SetDate(QDate::currentDate());
             setup.DoActivate();
             QStringList found = measured(setup, "setup");
             // The date picker's calendar as it drops down.
             QWidget* calendar = setup.TemplateDatePicker->calendarWidget()->window();
             calendar->adjustSize();
             return found + measured(*calendar, "setup-calendar");
         }},
        {"duty names", [&] {
             TGetDutyForm duty(dm1->Programme, dm1->RaceRecords);
             duty.DoActivate();
             return measured(duty, "duty");
         }},
        {"start time", [&] {
             TGetTimeDlg d;
             return measured(d, "starttime");
         }},
        {"value", [&] {
             TGetValueDialog d;
             return measured(d, "value");
         }},
        {"password", [&] {
             TpasswdFrm d;
             return measured(d, "password");
         }},
        {"race options", [&] {
             TRaceOptions d;
             d.show();
             d.DoActivate();   // the race's texts, as the main window asks
             return measured(d, "raceoptions");
         }},
        {"shorten course", [&] {
             TShortenCourseWin d({"ILCA", "Solo", "Handicap", "Junior"});
             return measured(d, "shorten");
         }},
        {"lamp test", [&] {
             TTestLampsFrm d(dm1->Engine, true, raceCtrl.get());
             return measured(d, "lamps");
         }},
        {"help", [&] {
             THelpWindow d;
             return measured(d, "help");
         }},
        {"confirmation after a long one", [&] {
             // The one form shows a long message, then a short one.
             TProConfirm c;
             auto ask = [&c](const QString& text) {
                 c.FitConfirm(text);
                 c.Msg = ConfirmHtml(text);
                 c.show();
                 c.DoActivate();
                 QApplication::processEvents();
             };
             ask(QString("A long question about the race and what it means for every boat in it.\r").repeated(20));
             ask("Finish this race?");
             QStringList found = measured(c, "confirm");
             if (c.height() > 200)
                 found << QStringLiteral("the confirmation is %1 px high for one line").arg(c.height());
             return found;
         }},
        {"set flight start times", [&] {
             TSetFlightStartTimesFrm d(dm1->RaceRecords.ThisRace, dm1->RaceClock);
             return measured(d, "flightstarts");
         }},
        {"category data", [&] {
             TCategoryData d(*dm4, dm1->RaceRecords.ThisRace);
             return measured(d, "categories");
         }},
        {"message window", [&] {
             TMessageWinFacts facts(*dm1, *dm2);
             TMessageWin d(facts);
             return measured(d, "messages");
         }},
    };
    for (const Form& f : forms)
        EXPECT_EQ(f.measure().join("\n").toStdString(), "") << f.name;
}
