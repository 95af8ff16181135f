/*
 * Shows the races scheduled for a chosen date and fills the race programme from them. FormActivate
 * loads the date through the RaceSetupPort into the grid, and the count shown in lblNumRaces is
 * what later steps read back. Closing reloads if the picker moved, sets the port's race count from
 * that label, and for a day other than today offers to reset its races to "Not Started".
 * CopyRacesTo then hands the grid's rows to a TRaceListTable.
 */
#include "racecontrol/racesetup.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stringgrid.h"
#include "kestrelcore/admindata.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/racesetupport.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace platform;

namespace {
// Column order matters: setGridRaceInfo writes cells by index 0..8, and CopyRacesTo finds
// "Control" by name.
const QStringList kColumns{QStringLiteral("Date"),        QStringLiteral("Race"),         QStringLiteral("Event Name"),
                           QStringLiteral("Start Time"),  QStringLiteral("Next Event"),   QStringLiteral("Race Status"),
                           QStringLiteral("Open SignIn"), QStringLiteral("SignIn Status"), QStringLiteral("Control")};
} // namespace

TRaceSetupDlg::TRaceSetupDlg(RaceSetupPort& races, QWidget* parent)
    : TForm(parent), races_(races)
{
    setObjectName(QStringLiteral("RaceSetupDlg"));
    SetCaption(QStringLiteral("Set Race Details"));
    auto* root = new QVBoxLayout(this);

    ACGSetup1 = new TStringGrid(this, kColumns.size(), 1);
    ACGSetup1->setObjectName(QStringLiteral("ACGSetup1"));
    ACGSetup1->SetFixedRows(1);
    for (int c = 0; c < kColumns.size(); ++c) {
        ACGSetup1->SetColumnName(c, kColumns[c]);
        ACGSetup1->SetColumnHeader(c, kColumns[c]);
        // Only Race, Event Name and Start Time are visible; the other columns get width 0 but keep
        // their cells, so CopyRacesTo still copies them.
        const bool shown = c >= 1 && c <= 3;
        ACGSetup1->SetColWidth(c, shown ? (c == 2 ? 260 : 110) : 0);
    }
    root->addWidget(ACGSetup1, 1);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Race day:"), this));
    TemplateDatePicker = new QDateEdit(this);
    TemplateDatePicker->setObjectName(QStringLiteral("TemplateDatePicker"));
    TemplateDatePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    TemplateDatePicker->setCalendarPopup(true);
    TemplateDatePicker->setDate(TodayDate());
    dateRow->addWidget(TemplateDatePicker);
    dateRow->addStretch(1);
    root->addLayout(dateRow);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("The"), this));
    lblNumRaces = new QLabel(QStringLiteral("0"), this);
    lblNumRaces->setObjectName(QStringLiteral("lblNumRaces"));
    countRow->addWidget(lblNumRaces);
    countRow->addWidget(new QLabel(QStringLiteral("races above are selected for"), this));
    LblSchedDate = new QLabel(this);
    countRow->addWidget(LblSchedDate);
    countRow->addStretch(1);
    root->addLayout(countRow);

    LblUserOKMsg = new QLabel(QStringLiteral("Press OK to proceed "), this);
    LblUserOKMsg->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
    LblUserWarnMsg = new QLabel(this);
    LblUserWarnMsg->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    LblUserWarnMsg->setWordWrap(true);
    LblUserWarnMsg->setVisible(false);
    root->addWidget(LblUserOKMsg);
    root->addWidget(LblUserWarnMsg);

    auto* resetRow = new QHBoxLayout;
    resetRow->addWidget(new QLabel(QStringLiteral("Reset All Races to NOT STARTED ?"), this));
    btnResetALLRaceStatus = new TButton(QStringLiteral("Reset ALL Races"), this);
    btnResetALLRaceStatus->setObjectName(QStringLiteral("btnResetALLRaceStatus"));
    btnResetALLRaceStatus->OnClick = [this](QObject*) { btnResetALLRaceStatusClick(); };
    resetRow->addWidget(btnResetALLRaceStatus);
    resetRow->addStretch(1);
    root->addLayout(resetRow);

    // Hidden checkbox holding the outcome of CheckRaceOKState (checked when at least one race is
    // selected).
    cbOKState = new QCheckBox(this);
    cbOKState->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bbOK = new TButton(QStringLiteral("OK"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    // OK closes through ModalResult, which still passes FormCloseQuery, where the programme is
    // actually set up.
    bbOK->ModalResult = mrOk;
    bbCancel = new TButton(QStringLiteral("Cancel"), this);
    bbCancel->ModalResult = mrCancel;
    bbCancel->setVisible(false);
    buttons->addWidget(bbOK);
    buttons->addWidget(bbCancel);
    root->addLayout(buttons);

    LblSchedDate->setText(QStringLiteral("today "));
    resize(640, 480);
}

void TRaceSetupDlg::CopyRacesTo(TRaceListTable& list) const
{
    // Row 0 is the header, so data rows start at 1; any earlier contents of the list are dropped.
    list.Rows.clear();
    const TStringGrid& g = *ACGSetup1;
    const int control = g.ColumnByName(QStringLiteral("Control"));
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList cells = g.Rows(r);
        // Short rows are padded with empty cells so every row has as many cells as
        // TRaceListTable's header.
        while (cells.size() < TRaceListTable::Header().size())
            cells << QString();
        // Control is reset to "0" in every copied row, whatever the grid holds.
        if (control >= 0)
            cells[control] = QStringLiteral("0");
        list.Rows.push_back(cells);
    }
}

QDate TRaceSetupDlg::Date() const { return TemplateDatePicker->date(); }
void TRaceSetupDlg::SetDate(const QDate& d) { TemplateDatePicker->setDate(d); }
void TRaceSetupDlg::SetMinDate(const QDate& d) { TemplateDatePicker->setMinimumDate(d); }

void TRaceSetupDlg::FormActivate()
{
    LoadInfo();
    ShowRaceCountMsg();
}

void TRaceSetupDlg::LoadInfo()
{
    // The grid's height is kept so it can be put back after filling, whatever height the fill gave
    // it.
    const int height = ACGSetup1->height();
    const QDate date = Date();
    loadedDate_ = date;
    // Read afresh: a dataset left open for the date would show the races as they were before a reset.
    const int n = races_.ReadRacesOfDate(date);
    // A negative count means the read failed; zero means the date simply has no races, and both
    // leave only the header row.
    loadFailed_ = n < 0;
    // Rows = races + header, e.g. 4 races read gives 5 rows; a failed read (-1) gives 1.
    ACGSetup1->SetRowCount(std::max(n, 0) + 1);
    // A load that stops partway leaves the later rows holding an earlier date's races: then none
    // of the date's races are offered.
    const bool loaded = n > 0 && races_.LoadRacesOfDate(date);
    if (loaded) {
        setGridRaceInfo(*ACGSetup1, races_.LoadedRaces(), races_.NumRaces(), date);
    } else if (n > 0) {
        ACGSetup1->SetRowCount(1);
        LogMsg(QStringLiteral("*** The races of ") + SQLDate(date) + QStringLiteral(" could not be loaded: none are shown"), 0);
    }
    ACGSetup1->resize(ACGSetup1->width(), height);
    // The count is taken from the filled grid, so it is capped at MaxRaceRecs like the rows; it
    // stays "0" whenever the load did not complete.
    lblNumRaces->setText(loaded ? QString::number(ACGSetup1->RowCount() - 1) : QStringLiteral("0"));
}

void TRaceSetupDlg::ShowRaceCountMsg()
{
    // Three cases in order: failed read (database message), races found (green OK line and a log
    // entry), none found (red warning).
    const QString date = Date().toString(QStringLiteral("dd/MM/yy"));
    if (loadFailed_) {
        LblUserOKMsg->setVisible(false);
        LblUserWarnMsg->setText(FailedLoadText());
        LblUserWarnMsg->setVisible(true);
    } else if (lblNumRaces->text() != QLatin1String("0")) {
        LblUserOKMsg->setVisible(true);
        LblUserWarnMsg->setVisible(false);
        LogMsg(QStringLiteral("Race SetupDlg: there ARE ") + lblNumRaces->text()
                   + QStringLiteral(" races for the date chosen of ") + date,
               1);
    } else {
        LblUserOKMsg->setVisible(false);
        LblUserWarnMsg->setText(QStringLiteral("WARNING: There are NO Races currently scheduled for ") + date
                                + QStringLiteral(".") + QStringLiteral("\n\r")
                                + QStringLiteral("Please select a \"template day\", OR click \"Cancel\" "));
        LblUserWarnMsg->setVisible(true);
    }
}

bool TRaceSetupDlg::CheckRaceOKState()
{
    // The port leaves manual mode before the race count is set.
    races_.LeaveManualMode();
    bool ok = false;
    int n = lblNumRaces->text().toInt(&ok);
    // The label should always hold a number written by LoadInfo; if it does not, the user is told
    // and the count is treated as 0.
    if (!ok) {
        ShowMessage(QStringLiteral("Oops - please report this!"));
        LogMsg(QStringLiteral("RaceSetUpDlg EXCEPTION triggered: \"Oops, please report this\" (LblNumRaces.Caption not integer)"), 0);
        n = 0;
    }
    cbOKState->setChecked(n > 0);
    races_.SetNumRaces(n);
    return n > 0;
}

int TRaceSetupDlg::ResetRaces()
{
    const QDate date = Date();
    // A positive count names how many races are finished or scored; a negative one means the count
    // is unknown, and the question says "Some" instead.
    const int done = races_.FinishedOrScoredCount(date);
    bool all = true;
    // With nothing finished or scored no question is asked and all races are reset.
    if (done != 0) {
        const QString which = done > 0 ? QString::number(done) + QStringLiteral(" of the races of ")
                                       : QStringLiteral("Some of the races of ");
        all = ConfirmYesNo(which + date.toString(QStringLiteral("dd/MM/yy"))
                           + QStringLiteral(" may be finished or scored.\n\rReset those too? (No keeps them as they are)"));
    }
    const bool ok = races_.ResetRacesOfDate(date, all);
    if (!ok) {
        const QString text = QStringLiteral("*** The races of ") + SQLDate(date)
                             + QStringLiteral(" could NOT be reset to \"Not Started\" (see the log).");
        LogMsg(text, 0);
        ShowMessage(text);
    }
    LoadInfo();
    // 2 when every race was reset, 1 when finished or scored races were kept (No), 0 when the
    // reset failed; LoadInfo runs in every case so the grid shows the result.
    return ok ? (all ? 2 : 1) : 0;
}

void TRaceSetupDlg::btnResetALLRaceStatusClick()
{
    // One stray tap must not set a whole race day back: ask first.
    const QString question = QStringLiteral("Reset ALL races of ") + Date().toString(QStringLiteral("dd/MM/yy"))
                             + QStringLiteral(" to NOT STARTED?");
    // Anything but Yes, including closing the box, leaves the races as they are.
    if (platform::MessageDlg(question, platform::DlgType::Confirmation, platform::mbYes | platform::mbNo) != platform::mrYes) {
        LogMsg(QStringLiteral(">>> \"Reset ALL Races\" not confirmed"), 2);
        return;
    }
    ResetRaces();
}

QString TRaceSetupDlg::FailedLoadText() const
{
    return QStringLiteral("The races of ") + Date().toString(QStringLiteral("dd/MM/yy"))
           + QStringLiteral(" could not be read from the database: ") + races_.DatabaseFailureText()
           + QStringLiteral(".\n\rThe race programme is left as it was: try Setup again when the database answers.");
}

bool TRaceSetupDlg::FormCloseQuery()
{
    // The list shown follows the date picked at the last load: a date picked since (today again
    // after a template day) is what the programme must hold, not the races of the other day.
    if (Date() != loadedDate_)
        LoadInfo();
    // Nothing was read (the warning line and the problem's box said why): nothing to reset.
    if (loadFailed_)
        return true;
    // No races selected only shows a message: closing is never refused, as the function always
    // returns true.
    if (!CheckRaceOKState()) {
        ShowMessage(QStringLiteral("You should choose a date with some races scheduled! "));
    } else if (Date() != TodayDate()) {
        // The template day's races run again today from "not started": asked first, so a real
        // day's results are never reset by closing the dialog.
        if (ConfirmYesNo(QStringLiteral("You chose a date which is NOT \"today\".\n\rReset its races to \"Not Started\" "
                                        "to run them today?"))) {
            const int reset = ResetRaces();
            if (reset == 2)
                ShowMessage(QStringLiteral("You chose a date which is NOT \"today\", so all races have been reset to \"Not Started\""));
            else if (reset == 1)
                ShowMessage(QStringLiteral("You chose a date which is NOT \"today\", so its races that were not finished "
                                           "or scored have been reset to \"Not Started\""));
        } else {
            // Answering No keeps the template day's statuses; the grid is still reloaded so it
            // matches the database.
            LogMsg(QStringLiteral("Race SetupDlg: template day ") + SQLDate(Date())
                       + QStringLiteral(" loaded without resetting its races"),
                   1);
            LoadInfo();
        }
        // Counted again after the reset or reload, because both rerun LoadInfo and may change
        // lblNumRaces.
        CheckRaceOKState();
    }
    return true;
}

int TRaceSetupDlg::setGridRaceInfo(platform::TStringGrid& grid, const TRaceRecords& races, int numRaces, const QDate& date)
{
    // Rows are rebuilt from a header-only grid, so rows of an earlier date do not remain.
    grid.SetRowCount(1);
    // At most MaxRaceRecs rows are filled, e.g. numRaces 300 with a smaller MaxRaceRecs fills only
    // MaxRaceRecs rows.
    const int n = std::min(numRaces, int(TRaceRecords::MaxRaceRecs));
    for (int r = 1; r <= n; ++r) {
        if (grid.RowCount() <= r)
            grid.SetRowCount(r + 1);
        // Race records are taken from index 1, matching grid row r; index 0 is not read.
        const TRaceRecord& rec = races.RaceRecs[std::size_t(r)];
        grid.SetCell(0, r, date.toString(QStringLiteral("dd/MM/yy")));
        grid.SetCell(1, r, rec.sRaceName);
        grid.SetCell(2, r, rec.sEventName);
        grid.SetCell(3, r, rec.sStartTime);
        grid.AddCheckBox(4, r, false);
        // A race with a load problem shows that problem in Race Status instead of "Not Started".
        grid.SetCell(5, r, rec.sLoadProblem.isEmpty() ? QStringLiteral("Not Started") : rec.sLoadProblem);
        grid.AddCheckBox(6, r, false);
        grid.SetCell(7, r, QString());
        // The hidden Control column holds the record's status as a number, e.g. "0".
        grid.SetCell(8, r, QString::number(rec.GetRaceStatus()));
    }
    platform::FitGridHeight(grid);
    // A negative numRaces fills no rows and returns 0.
    return std::max(n, 0);
}
