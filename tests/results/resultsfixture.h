#pragma once
// The results window on a fresh database (the race, the modules and the entries of
// ResultsDbFixture): the program's report boxes and its race officer, the race under way (its box
// and message link plugged in by the tests that have them), and the window.
#include "kestrelcore/dm1.h"
#include "kestrelcore/race.h"
#include "racecontrol/kestrelwiring.h"
#include "results/results.h"
#include "shared/ui/confirm.h"
#include "tests/support/kestrel/resultsdbfixture.h"
#include "tests/support/kestrel/resultsdriver.h"
#include "tests/support/kestrel/switchableports.h"
#include "tests/support/scripteddialogs.h"

namespace restest {

using ResultsDbFixture = ResultsDbFixtureOf<TDM1>;

class ResultsFixture : public ResultsDbFixture {
protected:
    void SetUp() override
    {
        ResultsDbFixture::SetUp();
        if (IsSkipped())
            return;
        racing = std::make_unique<TRace>(*dm1, raceBox, raceLink, raceOfficer());
        kestrel::WireCoreReports(*racing);
        racing->RaceState.SetPause(TPause::None());
        win = std::make_unique<TResults>(*dm1, *racing, *dm4, std::make_unique<Program>(*this));
    }

    void TearDown() override
    {
        win.reset();
        racing.reset();
        ResultsDbFixture::TearDown();
    }

    // The race officer answers through the program's boxes; what the modules report is shown there.
    RaceOfficerPort& raceOfficer() override { return officer; }
    void madeDM1(TDM1& dm1) override { kestrel::WireCoreReports(dm1, dm1); }
    void madeDM4(TDM4& dm4) override { kestrel::WireCoreReports(dm4); }

    // The window's controls, by their names.
    testsupport::TResultsDriver ui() const { return testsupport::TResultsDriver(*win); }

    // Opens the window as the main window does (activation loads the grid).
    void open() { win->DoActivate(); }

    int rowOf(const QString& helm)
    {
        for (int r = 0; r < win->Model()->RowCount(); ++r)
            if (win->Model()->Cell(results::cHelmName, r) == helm)
                return r;
        return -1;
    }
    QString cell(int col, const QString& helm) { return win->Model()->Cell(col, rowOf(helm)); }

    // Answers the next confirmation form.
    void confirm(bool yes)
    {
        dialogs.onForm([this, yes](QWidget& w) {
            if (auto* c = qobject_cast<TProConfirm*>(&w))
                confirmTexts << c->Msg;
            return yes ? platform::mrOk : platform::mrCancel;
        });
    }

    // The race officer always agrees to a shortened course.
    struct Officer final : kestrel::TDialogOfficer {
        bool ConfirmShortenCourse(const QStringList&) override { return true; }
    };

    testsupport::ScriptedDialogs dialogs;
    Officer officer;
    testsupport::SwitchableBox raceBox;
    testsupport::SwitchableLink raceLink;
    std::unique_ptr<TRace> racing;   // the race under way on dm1 (race() is its record)
    std::unique_ptr<TResults> win;
    QStringList confirmTexts;
};

} // namespace restest
