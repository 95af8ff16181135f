// The results window's second half: finishing the race, scoring and re-opening it, printing the
// grid, adding and deleting boats, the manual race's start times and clock, and the columns of
// the event's categories.
#include "results/results.h"

#include "kestrelcore/dm1.h"
#include "platform/os/clock.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"
#include "results/dm4.h"
#include "results/printpage.h"
#include "results/resultsdialogs.h"
#include "shared/appdir.h"
#include "shared/confirm.h"
#include "shared/log.h"
#include "shared/msglink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTextDocument>

using namespace results;

namespace {

const QString kNeverRun = QStringLiteral(
    "It appears the selected race has NEVER been run, and is not the current race.\rSo you cannot edit helms at this time!");

QString htmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

} // namespace

// =============================================================================================
// Finish Race
// =============================================================================================

bool TResults::CheckMissingResults()
{
    if (model_->RowCount() == 0)
        return true;
    const bool pursuit = race().IsPursuit();
    const bool handicap = !race().sHCapSeries.trimmed().isEmpty();
    QString lines;
    int first = -1;
    for (int i = 0; i < ShownRows(); ++i) {
        const int r = ShownRow(i);
        const QString problems = MissingResultProblems({cell(cPosition, r), cell(cElapsed, r), cell(cFinishTime, r)},
                                                       pursuit, handicap, fFinishDisplayIsElapsed);
        if (problems.isEmpty())
            continue;
        lines += QStringLiteral("- ") + cell(cClass, r) + QLatin1Char(' ') + cell(cSailNumber, r) + QStringLiteral(", ") +
                 cell(cHelmName, r) + QLatin1Char(':') + problems + QLatin1Char('\r');
        if (first < 0)
            first = r;
    }
    // Rows hidden by the search are checked too.
    for (int r = 0; r < model_->RowCount(); ++r) {
        bool shown = false;
        for (int i = 0; i < ShownRows() && !shown; ++i)
            shown = ShownRow(i) == r;
        if (shown)
            continue;
        const QString problems = MissingResultProblems({cell(cPosition, r), cell(cElapsed, r), cell(cFinishTime, r)},
                                                       pursuit, handicap, fFinishDisplayIsElapsed);
        if (!problems.isEmpty())
            lines += QStringLiteral("- ") + cell(cClass, r) + QLatin1Char(' ') + cell(cSailNumber, r) +
                     QStringLiteral(", ") + cell(cHelmName, r) + QLatin1Char(':') + problems + QLatin1Char('\r');
    }
    SelectRow(first >= 0 ? first : 0);
    ACGResults->setFocus();
    if (lines.isEmpty())
        return true;
    const QString text = QStringLiteral("<U><I>These boats have missing information!</I></U>\r\r") + lines +
                         QStringLiteral("\r\r") + QStringLiteral("<I>(You can edit cells directly by clicking twice.") +
                         QStringLiteral("\r") +
                         QStringLiteral(" Note: if you made a mistake, Press \"Help\" for more info.)</I>");
    LogMsg(text, 3);
    platform::ShowMessage(text);
    return false;
}

void TResults::btnFinish_RaceClick()
{
    LogMsg(QStringLiteral(">>> User clicked Results: \"Finish Race\" btn)"), 3);
    edSailSeek->clear();
    actnLoadScoreSheetExecute();
    if (!CheckMissingResults()) {
        fMyModalResult = 0;
        LogMsg(QStringLiteral(">>>  FinishButton clicked, but some boats not finished!"), 1);
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("Finish this race?"))) {
        fMyModalResult = 0;
        ACGResults->setFocus();
        return;
    }
    fMyModalResult = rwFinished;
    TRaceRecords& races = dm_.RaceRecords;
    races.ThisRace.SetRaceStatus(rsFinished);
    if (races.ThisRaceNum >= 1 && races.ThisRaceNum <= TRaceRecords::MaxRaceRecs)
        races.RaceRecs[std::size_t(races.ThisRaceNum)].SetRaceStatus(rsFinished);
    dm_.RaceModel.PursuitStart = false;
    dm_.RaceState.StopRace();
    if (SetNextRaceState)
        SetNextRaceState(races.ThisRaceNum, false);
    btnCloseWindow->setProperty("Tag", 0);
    dm_.RaceState.Link().SetTxMsgRec(miFinished + races.ThisRaceNum,
                                     race().sEventName + QLatin1Char(' ') + race().sRaceName + QStringLiteral(" has Finished"));
    dm_.RaceState.Link().StartPolling();
    DoUserRaceNotes();
    closeWith(rwFinished);
}

void TResults::DoUserRaceNotes()
{
    if (!dm_.Settings.GetUserRaceInfo)
        return;
    Q_EMIT dutyNotesRequested();
    dm_.Settings.GetDutyNames = false;
}

// =============================================================================================
// Score && Publish, re-opening
// =============================================================================================

void TResults::btnScoreRacesClick()
{
    const int status = raceStatus();
    if (status != rsFinished && status != rsAbandoned) {
        platform::ShowMessage(QStringLiteral("Race must be \"Finished/Abandoned\" to score it"));
        return;
    }
    if (AnyRaceActive && AnyRaceActive() > 0) {
        platform::ShowMessage(QStringLiteral("Cannot score because a race is currently \"active\""));
        return;
    }
    btnCloseWindow->setEnabled(true);
    if (!DM4) {
        platform::ShowMessage(QStringLiteral("*** The race cannot be scored: the category data module does not exist"));
        return;
    }
    const QString dbStatus = DM4->RaceTblStatus(race());
    if (dbStatus == QLatin1String("finished")) {
        LogMsg(QStringLiteral(">>> Results: Score && Publish ") + race().sEventName + QLatin1Char(' ') + race().sRaceName, 2);
        if (DM4->scoreTheRace(dm_.RaceState)) {
            closeWith(rwDone);
        } else {
            // The server's procedure rolled everything back; the race stays finished.
            platform::ShowMessage(QStringLiteral("*** Scoring FAILED on the server - nothing was changed, the race is "
                                                 "still \"finished\". Try Score && Publish again."));
        }
        return;
    }
    if (dbStatus == QLatin1String("scored")) {
        dm_.ScoreSheet.cds_scoresheet.close();
        const bool reopened = DM4->ResetRaceToFinished(race());
        const int n = dm_.ScoreSheet.OpenResultTblForRace(race());
        actnLoadScoreSheetExecute();
        if (reopened && n < 2) {
            platform::ShowMessage(QStringLiteral("ERROR - cannot reload scoresheet (or less than 2 entries)"));
            LogMsg(QStringLiteral("*** WARNING, less that 2 entries found for ") + race().sEventName + race().sRaceName, 0);
        }
        return;
    }
    LogMsg(QStringLiteral("Score && Publish: race status is \"") + dbStatus + QStringLiteral("\" - nothing done"), 2);
}

// =============================================================================================
// Printing
// =============================================================================================

QString TResults::PrintGridHtml() const
{
    // Class, the categories shown, sail number, helm, position, finish (elapsed), finish time of
    // day, flight and laps.
    std::vector<std::pair<int, QString>> cols = {{cClass, QStringLiteral("Class")}};
    for (int c = cCat4; c <= cCat1; ++c)
        if (!ACGResults->isColumnHidden(c) && ACGResults->columnWidth(c) > 0)
            cols.emplace_back(c, model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    cols.insert(cols.end(), {{cSailNumber, QStringLiteral("Sail No.")},
                             {cHelmName, QStringLiteral("Helm")},
                             {cPosition, QStringLiteral("Position")},
                             {cElapsed, QStringLiteral("Finish Elapsed")},
                             {cFinishTime, QStringLiteral("Finish Time")},
                             {cStartPosition, QStringLiteral("Flight")},
                             {cLaps, QStringLiteral("Laps")}});
    const QDateTime at = platform::Now();
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<p align=\"center\" style=\"font-size:14pt; font-weight:bold\">") +
            htmlEscaped(race().sEventName + QLatin1Char(' ') + race().sRaceName) + QStringLiteral("</p>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    html += QStringLiteral("<tr>");
    for (const auto& [c, header] : cols)
        html += QStringLiteral("<th style=\"font-size:12pt\">") + htmlEscaped(header) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (int i = 0; i < ShownRows(); ++i) {
        const int r = ShownRow(i);
        html += QStringLiteral("<tr>");
        for (const auto& [c, header] : cols) {
            QString text = cell(c, r);
            if (c == cElapsed)
                text = text.isEmpty() || text == QLatin1String("0") ? QString() : SecsText(text.toInt());
            html += QStringLiteral("<td style=\"font-size:10pt\">") + htmlEscaped(text) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<table width=\"100%\" style=\"font-size:10pt\"><tr><td align=\"left\">") +
            at.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("</td><td align=\"right\">") +
            at.time().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("</td></tr></table>");
    html += QStringLiteral("</body></html>");
    return html;
}

void TResults::BtnPrintGridClick()
{
    LogMsg(QStringLiteral(">>> User clicked Results \"Print Results\""), 3);
    actnLoadScoreSheetExecute();
    TPrintPage page;
    page.Html = PrintGridHtml();
    page.DocName = race().sEventName + QLatin1Char(' ') + race().sRaceName;
    page.PdfFolder = PdfFolder.isEmpty() ? AppDir() + QStringLiteral("/results") : PdfFolder;
    page.What = QStringLiteral("the results");
    page.LogWhat = QStringLiteral("Results");
    const QString file = PrintPage(this, page);
    if (!file.isEmpty())
        lastPdf_ = file;
}

// =============================================================================================
// Adding and deleting boats
// =============================================================================================

bool TResults::HelmExistsInResultsGrid(const QString& helm) const
{
    for (int r = 0; r < model_->RowCount(); ++r)
        if (cell(cHelmName, r).trimmed().compare(helm.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TResults::insertNewBoat(QString& error, bool& duplicate)
{
    TAddNewBoat& d = *addNewBoat_;
    const QString crew = d.edrcsCrewName->text().trimmed();
    const QString club = d.cbClub->currentText().trimmed();
    const QVariantList values = {
        race().sEventName, race().dDateTime.date(), race().iRaceNumber, d.cbSeries->currentText(),
        d.edrcsStartPosition->text().toInt(), d.boatClass->currentText().trimmed(), d.edrcsSailNumber->text().trimmed(),
        d.cbHelmNames->currentText().trimmed(), d.cbSingleHanded->isChecked() ? 1 : 0,
        crew.isEmpty() ? QVariant() : QVariant(crew), club.isEmpty() ? QVariant() : QVariant(club)};
    platform::DbError err;
    const bool ok = dm_.DBConnections.WithRetries(
        [&](platform::Connection& c) {
            c.execute(QStringLiteral(
                          "INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
                          " rcsClass, rcsSailNumber, rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired,"
                          " rcsLap1, rcsLap2, rcsLap3, rcsLap4, rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed,"
                          " rcsCrewName, rcsClub, rcsLaps)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, ?, ?, 0)"),
                      values);
        },
        nullptr, &err);
    if (!ok) {
        error = err.message();
        duplicate = err.code() == 1062;   // a row with the same key is already there
    }
    return ok;
}

void TResults::btnAddNewBoatClick()
{
    const int status = raceStatus();
    if (status == rsNotStarted) {
        platform::ShowMessage(kNeverRun);
        return;
    }
    if ((frcsPosn > 0 || status == rsInProgress || status == rsScoring)
        && !ConfirmYesNo(QStringLiteral(
            "Race SignIn is closed and/or Race Scoring is in progress! \n\r(NOTE: to change the Lap or Finish "
            "position/times, edit directly in the grid)\n\r If you are SURE you must add a new boat at this time, click "
            "YES, else click NO to cancel")))
        return;
    if (!addNewBoat_) {
        addNewBoat_ = new TAddNewBoat(this);
        addNewBoat_->ClassCanRace = [this](const QString& cls) { return dm_.Programme.ClassCanRace(cls); };
        addNewBoat_->EligibleInfo = [this](const QString& cls, std::vector<QStringList>& rows) {
            return EligibleInfo && EligibleInfo(race().sEventName, cls, rows);
        };
        addNewBoat_->LoadHelmNames = [this] {
            QStringList names;
            names.reserve(300);
            platform::DbRows rows;
            platform::DbError err;
            // Grouped rather than DISTINCT: the list is ordered by another column of the view.
            if (dm_.DBConnections.WithRetries(
                    [&](platform::Connection& c) {
                        rows = c.select(QStringLiteral("SELECT bpsHelmName FROM vwboatplacesearchnew"
                                                       " GROUP BY bpsHelmName ORDER BY MIN(bpsSearch)"));
                    },
                    nullptr, &err)) {
                for (const auto& r : rows.rows)
                    names << r[0].toString();
            } else {
                LogMsg(QStringLiteral("Load of boats for AddNewBoatForm failed: ") + err.message(), 0);
            }
            return names;
        };
    }
    LogMsg(QStringLiteral(">>> User clicked Results \"AddNewBoat\""), 3);
    if (frcsPosn == 0)
        Cr8FinishGrpList();
    dm_.Programme.LoadRaceClasses();
    addNewBoat_->EventName = race().sEventName;
    addNewBoat_->RaceNumber = race().iRaceNumber;
    addNewBoat_->RaceClasses = dm_.Programme.slRaceClasses;
    if (addNewBoat_->ShowModal() != platform::mrOk)
        return;
    const QString helm = addNewBoat_->cbHelmNames->currentText().trimmed();
    if (HelmExistsInResultsGrid(helm)) {
        platform::ShowMessage(QStringLiteral("This Helm is already in the race - so NOT added"));
        return;
    }
    QString error;
    bool duplicate = false;
    if (!insertNewBoat(error, duplicate)) {
        platform::ShowMessage(duplicate ? QStringLiteral("Cannot add new record, because it already exists!")
                                        : QStringLiteral("Cannot add new record: ") + error);
        return;
    }
    if (!fGridIsRefreshing)
        actnLoadScoreSheetExecute();
    fPROUpdatedDB = true;
    LogMsg(QStringLiteral(" *** NEW BOAT ADDED to: ") + race().sEventName + QStringLiteral(",Race ") +
               QString::number(race().iRaceNumber) + QStringLiteral(" Series=") + addNewBoat_->cbSeries->currentText() +
               QStringLiteral(", class=") + addNewBoat_->boatClass->currentText() + QStringLiteral(", SailNo.=") +
               addNewBoat_->edrcsSailNumber->text() + QStringLiteral(", Helm=") + helm,
           0);
}

bool TResults::DeleteHelm(int row)
{
    const QString sail = cell(cSailNumber, row);
    if (sail.trimmed().isEmpty() || cell(cHelmName, row).trimmed().isEmpty())
        return true;
    if (!FindScoreTblRecord(row))
        return false;
    // Only the boat the grid shows: a row whose sail number was changed meanwhile is left alone.
    if (dm_.ScoreSheet.cds_scoresheet.asString(QStringLiteral("rcsSailNumber")) != sail)
        return false;
    return dm_.ScoreSheet.DeleteScoreRecord();
}

bool TResults::DeleteALLHelms()
{
    QString text = QStringLiteral("*** ALL helms for Event ") + race().sEventName + QStringLiteral(", Race ") +
                   QString::number(race().iRaceNumber);
    int failedAt = 0;
    ACGResults->setUpdatesEnabled(false);
    for (int r = model_->RowCount() - 1; r >= 0; --r) {
        if (!DeleteHelm(r)) {
            failedAt = r + 1;
            break;
        }
    }
    ACGResults->setUpdatesEnabled(true);
    if (failedAt == 0)
        text = QStringLiteral("*** ") + text + QStringLiteral("have been DELETED!");
    else
        text = QStringLiteral("*** ERROR DELETING ") + text + QStringLiteral(" problem at row ") + QString::number(failedAt);
    LogMsg(text, 1);
    platform::ShowMessage(text);
    if (!fGridIsRefreshing)
        actnLoadScoreSheetExecute();
    return failedAt == 0;
}

void TResults::btnEditOrDeleteClick()
{
    if (raceStatus() == rsNotStarted) {
        platform::ShowMessage(kNeverRun);
        return;
    }
    if (model_->RowCount() == 0) {
        platform::ShowMessage(QStringLiteral("No-one signed in, must add at least one helm first!"));
        return;
    }
    LogMsg(QStringLiteral(">>> User clicked Results \"Delete\" btn"), 3);
    const int row = SelectedRow();
    if (row < 0) {
        platform::ShowMessage(QStringLiteral("Select the boat to delete first"));
        return;
    }
    const QString name = QStringLiteral("Helm ") + cell(cHelmName, row) + QStringLiteral(" with Sail ") +
                         cell(cSailNumber, row) + QLatin1Char(' ');
    const QString problem = QStringLiteral("Problem Updating details for ") + name + QStringLiteral("\n\r") +
                            QStringLiteral(": Cannot find matching data record ") + QStringLiteral("\n\r") +
                            QStringLiteral("(No action taken)");
    if (!FindScoreTblRecord(row)) {
        platform::ShowMessage(problem);
        return;
    }
    if (ConfirmYesNo(QStringLiteral("Delete ") + name + QStringLiteral(" from this race?"))) {
        if (DeleteHelm(row)) {
            const QString done = name + QStringLiteral("has been removed from this race");
            LogMsg(done, 3);
            platform::ShowMessage(done);
            fPROUpdatedDB = true;
        } else {
            LogMsg(problem, 1);
            platform::ShowMessage(problem);
        }
    }
    if (!fGridIsRefreshing)
        actnLoadScoreSheetExecute();
    const int sel = SelectedRow();
    ShowCodeButtons(sel >= 0 ? cell(cPosition, sel) : QString());
}

// =============================================================================================
// Manual races
// =============================================================================================

void TResults::ASTBtnCloseSignOnClick()
{
    LogMsg(QStringLiteral(" #(Results CloseSignOn clicked)"), 3);
    const QString inProgress = QStringLiteral("(race in progress)");
    if (btnCloseSignIn->StatusCaption() != inProgress) {
        dm_.RaceState.CloseSignIn();
        dm_.RaceState.Link().SetTxMsgRec(miSignOnClosed + dm_.RaceRecords.ThisRaceNum, QString());
        btnCloseSignIn->SetStatusCaption(inProgress);
        btnCloseSignIn->SetDown(true);
        dm_.RaceState.DoRaceStartSeqEnded();
    } else {
        platform::ShowMessage(QStringLiteral("KTL thinks Manual race is now \"In Progress/Scoring\". \rIf you are SURE you "
                                             "want to re-Open SignIn, use the Main Window race checkbox."));
        btnCloseSignIn->SetDown(true);
    }
    edSailSeek->clear();
    edSailSeek->setFocus();
    dm_.RaceState.EnableShortBtns(true);
}

void TResults::actnSetFleetStartTimesExecute()
{
    if (!startTimesFrm_) {
        startTimesFrm_ = new TSetFlightStartTimesFrm(dm_.RaceRecords.ThisRace, this);
        connect(startTimesFrm_, &TSetFlightStartTimesFrm::helpRequested, this, &TResults::helpRequested);
    }
    if (startTimesFrm_->ShowModal() != platform::mrOk)
        return;
    dm_.RaceClock.StopRaceTimer();
    dm_.RaceState.UpdateFlightStartTimes();
    RecalcToDFinishTimes();
    ShowThisRaceFlightStartTimes();
    UpdateGridFinishDisplay();
    TRaceRecords& races = dm_.RaceRecords;
    if (!races.ThisRace.HasActualStarts())
        races.ThisRace.SetActualStarts(true);
    races.updateTblRaces_RacNote(races.ThisRace);
    if (races.ThisRaceNum >= 1 && races.ThisRaceNum <= TRaceRecords::MaxRaceRecs)
        races.RaceRecs[std::size_t(races.ThisRaceNum)] = races.ThisRace;
    if (raceStatus() < rsFinished && ConfirmYesNo(QStringLiteral("Start Race Timer?"))) {
        StartTimersForManualRace();
        lblRaceType->setText(QStringLiteral("AUTO"));
        lblRaceType->setStyleSheet(QStringLiteral("color: #006400; font-weight: bold;"));
    }
}

void TResults::StartTimersForManualRace()
{
    TRaceRecords& races = dm_.RaceRecords;
    TRaceModel& m = dm_.RaceModel;
    const QTime nowT = platform::Now().time();
    const int nowSecs = nowT.msecsSinceStartOfDay() / 1000;
    for (int f = 1; f <= 5; ++f) {
        const QTime t = race().aFlight_StartToD[std::size_t(f)];
        if (HasStartTime(t)) {
            dm_.RaceClock.SetFlightElapsed(f, nowSecs - t.msecsSinceStartOfDay() / 1000);
            m.CurActnMins = NoFurtherSignal;
        }
    }
    const QTime first = startTimesFrm_ ? startTimesFrm_->GetFirstFlightTime() : FirstFlightTime(race().aFlight_StartToD);
    if (!first.isValid() || nowT < first) {
        platform::ShowMessage(QStringLiteral("first flight time is later than current time!\r(should be less than now!)"));
        return;
    }
    const int diff = nowSecs - first.msecsSinceStartOfDay() / 1000;
    Q_EMIT manualRaceClockStarted(diff);
    m.StartSecs = (diff + 10) % 60;
    m.LoopCount = m.StartSecs;
    m.CountDownSecs = diff;
    m.RaceTime = diff / 86400.0;
    m.isStarted = true;
    m.CurActnMins = NoFurtherSignal;
    PnlFlights->setVisible(true);
    LogMsg(QStringLiteral("Results.actnFinishOnly_StartTimerExecute: setting All flight start times into DB"), 2);
    // The starts are known: the flights have started, so recording them takes effect.
    m.FlightHasStarted = true;
    bool stored = true;
    for (int f = 1; f <= 5; ++f) {
        if (!HasStartTime(race().aFlight_StartToD[std::size_t(f)]))
            continue;
        TFlightRec& rec = dm_.RaceClock.FlightElapsed[std::size_t(f)];
        dm_.RaceClock.SetFlightElapsed(f, rec.fSecs + 1);
        stored = dm_.RaceState.SetStartFlightTime(race().dDateTime.date().toString(QStringLiteral("yyyy-MM-dd")),
                                                  race().sEventName, race().iRaceNumber, f) && stored;
    }
    if (!stored)
        platform::ShowMessage(QStringLiteral("*** The flight start times could NOT all be recorded in the database (see "
                                             "the log). Note them down: the results need them."));
    m.NoTimings = false;
    dm_.RaceClock.StartRaceTimer();
    races.ThisRace.SetAuto(true);
    races.ThisRace.SetActualStarts(true);
    races.updateTblRaces_RacNote(races.ThisRace);
    if (races.ThisRaceNum >= 1 && races.ThisRaceNum <= TRaceRecords::MaxRaceRecs)
        races.RaceRecs[std::size_t(races.ThisRaceNum)] = races.ThisRace;
    dm_.Sounds.SetWantFinishSounds(true);
}

void TResults::RecalcToDFinishTimes()
{
    for (int r = 0; r < model_->RowCount(); ++r) {
        const int elapsed = cell(cElapsed, r).toInt();
        if (elapsed <= 0)
            continue;
        const int f = rowFlight(r);
        const QTime start = f > 0 ? race().aFlight_StartToD[std::size_t(f)] : QTime(0, 0);
        setCell(cFinishTime, r, FinishTimeOfDay(start.isValid() ? start : QTime(0, 0), elapsed).toString(QStringLiteral("hh:mm:ss")));
        UpdateFinishTime(r);
    }
}

// =============================================================================================
// Categories of entries
// =============================================================================================

QStringList TResults::CatValues(int col) const
{
    if (!DM4 || col < cCat4 || col > cCat1)
        return {};
    // Grid column k (1..4) is cCat4 + k - 1.
    const int k = col - cCat4 + 1;
    for (const catRecord& c : DM4->catRecords)
        if (c.catColumn == k && !c.ecnName.isEmpty())
            return c.eciValues;
    return {};
}

void TResults::SetCatColumns()
{
    if (!DM4 || !DM4->EventHasCats() || DM4->NumCats() == 0) {
        HideCatColumns();
        cbShowCategories->setVisible(false);
        return;
    }
    LoadCatCombos();
    ShowCatColumns();
    cbShowCategories->setVisible(true);
}

void TResults::LoadCatCombos()
{
    if (!DM4)
        return;
    if (DM4->CatsEventName() != race().sEventName || !DM4->CatsLoaded())
        DM4->LoadEventCats(race().sEventName);
    for (const catRecord& c : DM4->catRecords)
        if (c.catColumn >= 1 && c.catColumn <= 4 && !c.ecnName.isEmpty())
            model_->SetHeader(cCat4 + c.catColumn - 1, c.ecnName);
}

void TResults::ShowCatColumns()
{
    if (!DM4)
        return;
    int shown = 0;
    for (int k = 1; k <= 4; ++k)
        ACGResults->setColumnHidden(cCat4 + k - 1, true);
    for (const catRecord& c : DM4->catRecords) {
        if (c.catColumn < 1 || !c.catShow || c.ecnName.isEmpty())
            continue;
        const int col = cCat4 + c.catColumn - 1;
        model_->SetHeader(col, c.ecnName);
        ACGResults->setColumnHidden(col, false);
        ACGResults->setColumnWidth(col, Columns()[std::size_t(cCat1)].width);
        ++shown;
    }
    ACGResults->setColumnWidth(cHelmName, Columns()[std::size_t(cHelmName)].width - Columns()[std::size_t(cCat1)].width * shown);
    ACGResults->Fixed->SetLeft(FixedLeftColumns - DM4->NumCats());
    cbShowCategories->setChecked(shown > 0);
}

void TResults::HideCatColumns()
{
    const QModelIndex cur = ACGResults->currentIndex();
    if (cur.isValid() && cur.column() <= cCat1)
        ACGResults->setCurrentIndex(proxy_->index(cur.row(), cSailNumber));
    for (int c = cCat4; c <= cCat1; ++c)
        ACGResults->setColumnHidden(c, true);
    ACGResults->setColumnWidth(cHelmName, Columns()[std::size_t(cHelmName)].width);
    ACGResults->Fixed->SetLeft(FixedLeftColumns);
    cbShowCategories->setChecked(false);
}

void TResults::PutSailorCatsInGrid()
{
    if (!DM4 || !DM4->EventHasCats())
        return;
    for (int r = 0; r < model_->RowCount(); ++r)
        for (int c = cCat4; c <= cCat1; ++c)
            setCell(c, r, QString());
    for (const TSailorCat& s : DM4->ClientDS_SailorCats) {
        if (s.entID <= 0 || s.ecnName.isEmpty())
            continue;
        for (int r = 0; r < model_->RowCount(); ++r) {
            if (cell(cHelmName, r) != s.rcsHelmName)
                continue;
            for (int c = cCat4; c <= cCat1; ++c)
                if (model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == s.ecnName && !CatValues(c).isEmpty())
                    setCell(c, r, s.eciValue);
            break;
        }
    }
}
