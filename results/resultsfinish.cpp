// The results window's second half: the buttons of finishing, scoring and re-opening the race,
// printing the grid, adding and deleting boats, the manual race's start times, and the columns of
// the event's categories.
#include "results/results.h"

#include "kestrelcore/dm1.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"
#include "results/core/dm4.h"
#include "results/finishdisplaypanel.h"
#include "results/printpage.h"
#include "results/resultsbottombar.h"
#include "results/resultsdialogs.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/msglink.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>

using namespace results;

// =============================================================================================
// Finish Race
// =============================================================================================

std::vector<int> TResults::shownOrder() const
{
    // The rows are listed in the grid's shown order, one ShownRow index for each shown position
    // from 0 to ShownRows()-1, so the session checks them in the order the officer sees them.
    std::vector<int> rows;
    rows.reserve(std::size_t(ShownRows()));
    for (int i = 0; i < ShownRows(); ++i)
        rows.push_back(ShownRow(i));
    return rows;
}

void TResults::showMissingResults(const TResultsSession::TMissing& missing)
{
    // When the missing results name no row (firstRow below zero), the top row is selected instead,
    // so the grid still takes the focus before the message appears.
    SelectRow(missing.firstRow >= 0 ? missing.firstRow : 0);
    ACGResults->setFocus();
    // The OK form shows each carriage return as a line break.
    ShowOK(missing.text);
}

bool TResults::CheckMissingResults()
{
    // An empty text means every shown row has its results, and the caller may go on.
    const TResultsSession::TMissing missing = session_.MissingResults(shownOrder());
    if (missing.text.isEmpty())
        return true;
    showMissingResults(missing);
    return false;
}

void TResults::btnFinish_RaceClick()
{
    LogMsg(QStringLiteral(">>> User clicked Results: \"Finish Race\" btn)"), 3);
    edSailSeek->clear();
    // The score sheet action runs before the rows are selected and checked.
    actnLoadScoreSheetExecute();
    if (model().RowCount() > 0) {
        // The rows are checked from the top (a row lacking results is selected instead).
        SelectRow(0);
        ACGResults->setFocus();
    }
    TResultsSession::TMissing missing;
    // Each of the three outcomes returns. Both refusals set fMyModalResult back to 0. Only
    // Finished clears the close-window tag and closes the window with rwFinished.
    switch (session_.FinishRace(shownOrder(), missing)) {
    case TResultsSession::FinishOutcome::MissingResults:
        showMissingResults(missing);
        fMyModalResult = 0;
        return;
    case TResultsSession::FinishOutcome::NotConfirmed:
        fMyModalResult = 0;
        ACGResults->setFocus();
        return;
    case TResultsSession::FinishOutcome::Finished:
        PnlBottom->SetCloseWindowTag(0);
        closeWith(rwFinished);
        return;
    }
}

// =============================================================================================
// Score && Publish, re-opening
// =============================================================================================

void TResults::btnScoreRacesClick()
{
    // Nothing unchecked is published: a finished race is scored only with every result given.
    if (raceStatus() == rsFinished && !CheckMissingResults())
        return;
    // Any outcome but Refused enables the close button. Only Scored closes the window with rwDone,
    // so any other accepted outcome leaves it open with closing allowed.
    const TResultsSession::ScoreOutcome outcome = session_.ScoreRace();
    if (outcome != TResultsSession::ScoreOutcome::Refused)
        PnlBottom->SetCloseWindowEnabled(true);
    if (outcome == TResultsSession::ScoreOutcome::Scored)
        closeWith(rwDone);
}

// =============================================================================================
// Printing
// =============================================================================================

QString TResults::PrintGridHtml() const
{
    // Class, the categories shown, sail number, helm, position, finish (elapsed), finish time of
    // day, flight and laps sailed (the Lap presses, and for a finisher the lap its finish ended).
    std::vector<std::pair<int, QString>> cols = {{cClass, QStringLiteral("Class")}};
    // The category columns run from cCat4 up to cCat1. One is printed only while it is both
    // unhidden and wider than zero, under the header the rows model holds for it.
    for (int c = cCat4; c <= cCat1; ++c)
        if (!ACGResults->isColumnHidden(c) && ACGResults->columnWidth(c) > 0)
            cols.emplace_back(c, session_.Rows().Header(c));
    cols.insert(cols.end(), {{cSailNumber, QStringLiteral("Sail No.")},
                             {cHelmName, QStringLiteral("Helm")},
                             {cPosition, QStringLiteral("Position")},
                             {cElapsed, QStringLiteral("Finish Elapsed")},
                             {cFinishTime, QStringLiteral("Finish Time")},
                             {cStartPosition, QStringLiteral("Flight")},
                             {cLaps, QStringLiteral("Laps")}});
    // The table is titled with the event and race names. Its headers and rows are filled below in
    // the same column order.
    TPrintTable table{race().sEventName + QLatin1Char(' ') + race().sRaceName, {}, {}, {}};
    for (const auto& [c, header] : cols)
        table.Headers << header;
    for (int i = 0; i < ShownRows(); ++i) {
        const int r = ShownRow(i);
        QStringList row;
        for (const auto& [c, header] : cols) {
            QString text = cell(c, r);
            // An elapsed cell that is empty or "0" prints blank. Any other value prints as
            // SecsText of its seconds.
            if (c == cElapsed)
                text = text.isEmpty() || text == QLatin1String("0") ? QString() : SecsText(text.toInt());
            else if (c == cLaps)   // the laps sailed, as the scoring publishes them
                text = QString::number(LapsSailed(text.toInt(), IsFinisher(cell(cPosition, r), cell(cElapsed, r).toInt())));
            row << text;
        }
        table.Rows.push_back(row);
    }
    return TablePageHtml(table);
}

void TResults::BtnPrintGridClick()
{
    LogMsg(QStringLiteral(">>> User clicked Results \"Print Results\""), 3);
    actnLoadScoreSheetExecute();
    TPrintPage page;
    page.Html = PrintGridHtml();
    page.DocName = race().sEventName + QLatin1Char(' ') + race().sRaceName;
    // With no PdfFolder set, the PDF goes to the results folder under AppDir().
    page.PdfFolder = PdfFolder.isEmpty() ? AppDir() + QStringLiteral("/results") : PdfFolder;
    page.What = QStringLiteral("the results");
    page.LogWhat = QStringLiteral("Results");
    const QString file = PrintPage(this, page);
    // An empty name from PrintPage leaves the previous lastPdf_ as it was.
    if (!file.isEmpty())
        lastPdf_ = file;
}

// =============================================================================================
// Adding and deleting boats
// =============================================================================================

void TResults::btnAddNewBoatClick()
{
    // Nothing happens unless the session allows a boat to be added.
    if (!session_.MayAddBoat())
        return;
    // The dialog is made once with this window as its parent and reused. Its event, race and
    // classes are set again before every showing, and the boat is added only when it closes with
    // OK.
    if (!addNewBoat_) {
        addNewBoat_ = new TAddNewBoat(session_, this);
    }
    addNewBoat_->EventName = race().sEventName;
    addNewBoat_->RaceNumber = race().iRaceNumber;
    addNewBoat_->RaceClasses = dm_.Programme.slRaceClasses;
    if (addNewBoat_->ShowModal() != platform::mrOk)
        return;
    session_.AddBoat(addNewBoat_->Boat());
}

void TResults::btnEditOrDeleteClick()
{
    // The selection is read again after the deletion. The code buttons follow the newly selected
    // row's position, or an empty position when no row is selected.
    session_.DeleteBoat(SelectedRow());
    const int sel = SelectedRow();
    ShowCodeButtons(sel >= 0 ? cell(cPosition, sel) : QString());
}

// =============================================================================================
// Manual races
// =============================================================================================

void TResults::ASTBtnCloseSignOnClick()
{
    LogMsg(QStringLiteral(" #(Results CloseSignOn clicked)"), 3);
    // Sign-on is closed only if it was not already closed here. Otherwise the officer is warned
    // and the sign-on control is set back down. Either way the sail-number search is cleared and
    // focused, and the short buttons are enabled.
    if (!PnlTopFinishOnly->SignOnClosedHere()) {
        PnlTopFinishOnly->ShowRaceInProgress();
        session_.CloseSignOn();
    } else {
        platform::ShowMessage(QStringLiteral("KTL thinks Manual race is now \"In Progress/Scoring\". \rIf you are SURE you "
                                             "want to re-Open SignIn, use the Main Window race checkbox."));
        PnlTopFinishOnly->SetSignOnDown();
    }
    edSailSeek->clear();
    edSailSeek->setFocus();
    session_.EnableShortButtons();
}

void TResults::actnSetFleetStartTimesExecute()
{
    // The start-times form is made once and reused, and its help requests are passed on as this
    // window's own.
    if (!startTimesFrm_) {
        startTimesFrm_ = new TSetFlightStartTimesFrm(dm_.RaceRecords.ThisRace, dm_.RaceClock, this);
        connect(startTimesFrm_, &TSetFlightStartTimesFrm::helpRequested, this, &TResults::helpRequested);
    }
    if (startTimesFrm_->ShowModal() != platform::mrOk)
        return;
    // When the session takes the first flight's time, the race type label reads AUTO in dark green
    // bold.
    if (session_.TakeManualStartTimes(startTimesFrm_->GetFirstFlightTime())) {
        lblRaceType->setText(QStringLiteral("AUTO"));
        lblRaceType->setStyleSheet(QStringLiteral("color: #006400; font-weight: bold;"));
    }
}

// =============================================================================================
// Categories of entries
// =============================================================================================

void TResults::SetCatColumns()
{
    // The category columns and the categories box stay hidden when the event has no categories or
    // a count of zero.
    if (!dm4_.EventHasCats() || dm4_.NumCats() == 0) {
        HideCatColumns();
        PnlBottom->ShowCategoriesBox(false);
        return;
    }
    ShowCatColumns();
    PnlBottom->ShowCategoriesBox(true);
}

void TResults::ShowCatColumns()
{
    // All four category columns are hidden first. Then each category with a catColumn of at least
    // 1, catShow set and a name is shown again. catColumn 1 lands on cCat4 and catColumn 2 on
    // cCat4+1. Each shown column takes its header from the category's name and its width from the
    // cCat1 entry of Columns().
    int shown = 0;
    for (int k = 1; k <= 4; ++k)
        ACGResults->setColumnHidden(cCat4 + k - 1, true);
    for (const catRecord& c : dm4_.catRecords) {
        if (c.catColumn < 1 || !c.catShow || c.ecnName.isEmpty())
            continue;
        const int col = cCat4 + c.catColumn - 1;
        session_.Rows().SetHeader(col, c.ecnName);
        ACGResults->setColumnHidden(col, false);
        ACGResults->setColumnWidth(col, Columns()[std::size_t(cCat1)].width);
        ++shown;
    }
    fitHelmColumn();
    // The fixed part moves left by the number of categories. With three categories, for example,
    // it starts at FixedLeftColumns - 3.
    ACGResults->Fixed->SetLeft(FixedLeftColumns - dm4_.NumCats());
    // The categories box is ticked only when at least one column was shown.
    PnlBottom->SetCategoriesChecked(shown > 0);
}

void TResults::HideCatColumns()
{
    // A current cell in a category column, or any column up to cCat1, moves to the same row's sail
    // number before the columns are hidden. This keeps the current index out of a hidden column.
    const QModelIndex cur = ACGResults->currentIndex();
    if (cur.isValid() && cur.column() <= cCat1)
        ACGResults->setCurrentIndex(proxy_->index(cur.row(), cSailNumber));
    for (int c = cCat4; c <= cCat1; ++c)
        ACGResults->setColumnHidden(c, true);
    fitHelmColumn();
    // With the category columns gone, the fixed part goes back to the full FixedLeftColumns.
    ACGResults->Fixed->SetLeft(FixedLeftColumns);
    PnlBottom->SetCategoriesChecked(false);
}
