/*
 * The Pursuit Race Calculator window and its picker of non-adopted classes, built in code with
 * touch-sized controls. Each officer action goes to the TPursuitCalc in Calc, which holds the
 * classes and does the arithmetic. RefreshGrid then copies Calc.Rows into grid1 (calculator row i
 * at grid row i+1, under the header) and recolours OK and CALCULATE, and RefreshClassCombo refills
 * the scratch list from the ticked classes. calculatedWith_ keeps what the three lists showed at
 * the last CALCULATE that computed, so a list choice clears the times only when it differs. A
 * close is refused until OK or QUIT has set myModalResult_, which FormClose hands on through
 * SetModalResult.
 */
#include "results/pursuitcalc.h"

#include "kestrelcore/raceprogramme.h"
#include "platform/os/clock.h"
#include "platform/ui/buttons.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/touchkeyboard.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stringgrid.h"
#include "results/printpage.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QKeySequence>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

// The officer port that TPursuitCalc::Done talks through: its messages go to the program's OK box
// and its questions to the yes/no confirmation, so the calculator needs no window of its own.
void TConfirmFormOfficer::Tell(const QString& text) { ShowOK(text); }

bool TConfirmFormOfficer::Confirm(const QString& question) { return ConfirmYesNo(question); }

// ---------------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------------

namespace {

// Touch-sized button, named so tests can find it. With NoFocus a tap leaves the keyboard focus
// where it was, so the line being typed into keeps it.
platform::TSmoothButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new platform::TSmoothButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(44);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Only the start time list is editable. The other two lists take only their own items.
QComboBox* combo(QWidget* parent, bool editable, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->setMinimumHeight(44);
    // The open list's items finger-sized too: drawn as list rows, they take the height below.
    c->setItemDelegate(new QStyledItemDelegate(c));
    c->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { min-height:44px; }"));
    return c;
}

// The colour of OK once there are times to accept, and of CALCULATE once the race's choices are
// complete.
constexpr platform::TColor MoneyGreen = 0xC0DCC0;
// CALCULATE while the race's choices are incomplete: light red.
constexpr platform::TColor CalcNotReady = 0x4444FF;

} // namespace

// The build order matters. buildSidePanel sets the widths of the three Set buttons made in
// buildParameters, and connectControls needs every control to exist already.
TPursuitWin::TPursuitWin(TRaceProgramme* programme, QWidget* parent) : platform::TForm(parent), programme_(programme)
{
    SetCaption(QStringLiteral("Pursuit Race Calculator"));
    setObjectName(QStringLiteral("PursuitWin"));
    auto* main = new QHBoxLayout(this);

    main->addWidget(buildGrid(), 1);
    auto* side = new QVBoxLayout;
    main->addLayout(side);
    side->addLayout(buildParameters());
    side->addWidget(buildStartTimeKeys());
    buildSidePanel(*side);
    connectControls();
    // Made once and kept, so the picker's list and its ticks stay from one Add Non-Adopted Classes
    // to the next.
    PursuitOtherClassFrm = new TPursuitOtherClassFrm(this);
    resize(1020, 695);   // with its frame within a 720-pixel screen
}

// The classes, their P.Y, the ticks of those selected and their start times.
platform::TStringGrid* TPursuitWin::buildGrid()
{
    // Six columns and two rows: the header and one body row. RefreshGrid never leaves fewer rows
    // than this.
    grid1 = new platform::TStringGrid(this, 6, 2);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->SetFixedRows(1);
    const char* headers[] = {"Class", "P.Y", "Selected", "Secs", "Starts At", "Time Of Day"};
    for (int c = 0; c < 6; ++c) {
        grid1->SetColumnHeader(c, QLatin1String(headers[c]));
        grid1->SetColumnName(c, QLatin1String(headers[c]));
    }
    grid1->SetDefaultRowHeight(44);
    // The "Selected" tick boxes at touch size in their 44 px rows.
    grid1->setStyleSheet(QStringLiteral("QTableView::indicator { width:32px; height:32px; }"));
    grid1->SetColWidth(ColClassName, 180);
    grid1->SetColWidth(ColPY, 70);
    grid1->SetColWidth(ColSelected, 80);
    grid1->HideColumn(ColSecs);   // kept for the start window, not shown
    grid1->SetColWidth(ColStart, 100);
    grid1->SetColWidth(ColStartTimeOfDay, 100);
    grid1->setMinimumWidth(560);   // its columns whole; the window fits a 1024 px screen
    // No cell is typed into. Ticks arrive only through OnCheckBoxClick.
    grid1->OnCanEditCell = [](int, int) { return false; };
    grid1->OnCheckBoxClick = [this](int col, int row, bool state) {
        // filling_ is set while RefreshGrid writes the ticks, so a tick set by the code is not
        // taken as the officer's. Row 0 is the header.
        if (filling_ || col != ColSelected || row < 1)
            return;
        // The calculator's row is found by the class name in the cell, and a name it does not hold
        // is ignored.
        const int r = Calc.FindClassRow(grid1->Cells(ColClassName, row));
        if (r < 0)
            return;
        Calc.SetSelected(r, state);
        // Both are refreshed: the row changes colour, and the scratch list offers only the ticked
        // classes.
        RefreshGrid();
        RefreshClassCombo();
    };
    return grid1;
}

// The scratch class, the race's length and its start time, each with its Set; the finish time.
QGridLayout* TPursuitWin::buildParameters()
{
    auto* params = new QGridLayout;
    classCombo = combo(this, false, "classCombo");
    classCombo->setMinimumWidth(160);
    durationCombo = combo(this, false, "durationCombo");
    for (int m : {10, 40, 45, 50, 60, 70, 75, 80, 90, 100, 120})
        durationCombo->addItem(QString::number(m));
    // With index -1 nothing is chosen, so Set answers "Please set Race Duration" until the officer
    // picks a length.
    durationCombo->setCurrentIndex(-1);
    startTimeCombo = combo(this, true, "startTimeCombo");
    startTimeCombo->setMinimumWidth(140);
    QStringList times = {QStringLiteral("10:00:00"), QStringLiteral("10:30:00")};
    // q counts quarter hours from 44 (11:00) to 60 (15:00). For example q=45 gives 45/4=11 and
    // (45%4)*15=15, which makes "11:15:00".
    for (int q = 11 * 4; q <= 15 * 4; ++q)
        times << QStringLiteral("%1:%2:00").arg(q / 4, 2, 10, QLatin1Char('0')).arg((q % 4) * 15, 2, 10, QLatin1Char('0'));
    times << QStringLiteral("15:30:00") << QStringLiteral("16:00:00") << QStringLiteral("17:00:00") << QStringLiteral("18:00:00")
          << QStringLiteral("19:00:00") << QStringLiteral("20:00:00");
    startTimeCombo->addItems(times);
    startTimeCombo->setCurrentIndex(-1);
    // A time typed after a tap replaces the one shown, as in every time box.
    platform::SelectAllOnTap(*startTimeCombo->lineEdit());
    btnScratchClassOK = button(QStringLiteral("Set"), "btnScratchClassOK", this);
    BtnDurationOK = button(QStringLiteral("Set"), "BtnDurationOK", this);
    btnStartTimeOK = button(QStringLiteral("Set"), "btnStartTimeOK", this);
    params->addWidget(new QLabel(QStringLiteral("Choose Scratch Class:"), this), 0, 0);
    params->addWidget(classCombo, 0, 1);
    params->addWidget(btnScratchClassOK, 0, 2);
    params->addWidget(new QLabel(QStringLiteral("Race Duration (minutes):"), this), 1, 0);
    params->addWidget(durationCombo, 1, 1);
    params->addWidget(BtnDurationOK, 1, 2);
    params->addWidget(new QLabel(QStringLiteral("Race Start Time:"), this), 2, 0);
    params->addWidget(startTimeCombo, 2, 1);
    params->addWidget(btnStartTimeOK, 2, 2);
    params->addWidget(new QLabel(QStringLiteral("Race should finish at:"), this), 3, 0);
    lblRaceFinishTime = new QLabel(this);
    lblRaceFinishTime->setObjectName(QStringLiteral("lblRaceFinishTime"));
    params->addWidget(lblRaceFinishTime, 3, 1);
    return params;
}

// A start time of the officer's own is typed on these keys.
platform::TTouchKeyboard* TPursuitWin::buildStartTimeKeys()
{
    // Digits and the colon, typing into the start time once it has the cursor.
    StartTimeKeys = new platform::TTouchKeyboard(this);
    StartTimeKeys->setObjectName(QStringLiteral("StartTimeKeys"));
    QString keysError;
    // Three rows of keys; %1 is the backspace key's colour. A layout that fails to parse stops a
    // debug build below, with the parser's message.
    const bool keysBuilt = StartTimeKeys->SetLayout(QStringLiteral(R"(
row
key 1
key 2
key 3
key 4
key 5
row
key 6
key 7
key 8
key 9
key 0
row
key : width=2.5
key BkSpc width=2.5 value=8 special=backspace color=%1
)").arg(platform::ColorToString(platform::clMedGray)),
                                                    &keysError);
    Q_ASSERT_X(keysBuilt, "TPursuitWin", qPrintable(keysError));
    // Three rows, each MinKeyHeight plus a 3 px gap, and one more 3 px gap at the end.
    StartTimeKeys->setFixedHeight(3 * (platform::TTouchKeyboard::MinKeyHeight + 3) + 3);
    StartTimeKeys->FollowFocus(this);
    return StartTimeKeys;
}

// Below the parameters: the D/H classes, other classes, CALCULATE, the prints and the way out.
void TPursuitWin::buildSidePanel(QVBoxLayout& side)
{
    cbIncludeSHclasses = new QCheckBox(QStringLiteral("Include D/H classes sailed by Helm ONLY?"), this);
    cbIncludeSHclasses->setObjectName(QStringLiteral("cbIncludeSHclasses"));
    cbIncludeSHclasses->setMinimumHeight(44);
    side.addWidget(cbIncludeSHclasses);
    btnAddOtherClasses = button(QStringLiteral("Add Non-Adopted Classes"), "btnAddOtherClasses", this);
    side.addWidget(btnAddOtherClasses);
    btnCalculate = button(QStringLiteral("CALCULATE PURSUIT TIMINGS"), "btnCalculate", this);
    side.addWidget(btnCalculate);
    // Stays hidden until RefreshGrid finds a calculation.
    lblReminder = new QLabel(QStringLiteral("REMINDER:\nAfter the Start Sequence for the slowest Class, there will be a single "
                                            "Klaxon for every following class!"),
                             this);
    lblReminder->setObjectName(QStringLiteral("lblReminder"));
    lblReminder->setWordWrap(true);
    lblReminder->hide();
    side.addWidget(lblReminder);
    side.addStretch(1);
    auto* note = new QLabel(QStringLiteral("Note: for raceboards the \"S/H\" number is used in winds above force 3."), this);
    note->setWordWrap(true);
    side.addWidget(note);
    lblPYRatio = new QLabel(this);
    lblPYRatio->setObjectName(QStringLiteral("lblPYRatio"));
    lblPYRatio->hide();
    side.addWidget(lblPYRatio);
    auto* prints = new QHBoxLayout;
    side.addLayout(prints);
    btnPrintGrid = button(QStringLiteral("Print all visible rows"), "btnPrintGrid", this);
    btnPrintSelectedRows = button(QStringLiteral("Print ONLY selected Classes"), "btnPrintSelectedRows", this);
    prints->addWidget(btnPrintGrid);
    prints->addWidget(btnPrintSelectedRows);
    auto* buttons = new QHBoxLayout;
    side.addLayout(buttons);
    ASTBtnHelp = button(QStringLiteral("Help"), "ASTBtnHelp", this);
    btnLoadPY = button(QStringLiteral("Load PY"), "btnLoadPY", this);
    // Hidden. Its handler only reruns LoadClasses.
    btnLoadPY->hide();
    buttons->addWidget(ASTBtnHelp);
    buttons->addWidget(btnLoadPY);
    for (platform::TSmoothButton* b : {btnScratchClassOK, BtnDurationOK, btnStartTimeOK})
        b->setMinimumWidth(64);
    btnDone = button(QStringLiteral("OK"), "btnDone", this);
    // Stays disabled until RefreshGrid finds a calculation to accept.
    btnDone->setEnabled(false);
    btnCancel = button(QStringLiteral("QUIT"), "btnCancel", this);
    buttons->addWidget(btnDone);
    buttons->addWidget(btnCancel);

}

void TPursuitWin::connectControls()
{
    btnScratchClassOK->OnClick = [this](QObject*) { btnScratchClassOKClick(); };
    BtnDurationOK->OnClick = [this](QObject*) { BtnDurationOKClick(); };
    btnStartTimeOK->OnClick = [this](QObject*) { btnStartTimeOKClick(); };
    btnCalculate->OnClick = [this](QObject*) { btnCalculateClick(); };
    btnDone->OnClick = [this](QObject*) { BtnDoneClick(); };
    btnCancel->OnClick = [this](QObject*) { btnCancelClick(); };
    btnAddOtherClasses->OnClick = [this](QObject*) { btnAddOtherClassesClick(); };
    btnPrintGrid->OnClick = [this](QObject*) { btnPrintGridClick(); };
    btnPrintSelectedRows->OnClick = [this](QObject*) { btnPrintSelectedRowsClick(); };
    ASTBtnHelp->OnClick = [this](QObject*) { ASTBtnHelpClick(); };
    btnLoadPY->OnClick = [this](QObject*) { btnLoadPYClick(); };
    // toggled also fires when the code sets the box, and each toggle empties the calculation.
    connect(cbIncludeSHclasses, &QCheckBox::toggled, this, [this] { cbIncludeSHclassesClick(); });
    // A choice changed in any of the three lists makes the times shown stale until CALCULATE. A
    // list that still shows what they were calculated with keeps them: a typed time that is one of
    // the list's items is taken as that item when its line loses the focus (to OK's question, say).
    for (QComboBox* c : {classCombo, durationCombo, startTimeCombo})
        connect(c, &QComboBox::activated, this, [this] {
            // Before any calculation calculatedWith_ is empty, so every choice calls ClearCalcs.
            // That returns at once when there is nothing to clear.
            if (listChoices() != calculatedWith_)
                ClearCalcs();
        });
    // textEdited fires only on the officer's typing, not on setCurrentText in btnStartTimeOKClick.
    // So any keystroke empties the times, even one that brings back the calculated time.
    connect(startTimeCombo->lineEdit(), &QLineEdit::textEdited, this, [this] { ClearCalcs(); });
    // F1 opens the same help as the Help button while this window is active.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { ASTBtnHelpClick(); });
}

bool TPursuitWin::LoadClasses()
{
    // Loads only when the calculator holds at most one class, so classes added, ticks and times
    // from an earlier showing survive. Success needs at least two classes: with one adopted class
    // this returns false after the error message.
    if (Calc.Rows.size() <= 1 && programme_) {
        QStringList lines;
        // When none are found the officer is told, but LoadClassLines is still handed the empty
        // list.
        if (programme_->LoadClassesToList(lines) == 0)
            platform::ShowMessage(QStringLiteral("No Adopted Classes found for PYR data"));
        Calc.LoadClassLines(lines);
    }
    RefreshGrid();
    RefreshClassCombo();
    if (Calc.Rows.size() > 1)
        return true;
    platform::ShowMessage(QStringLiteral("Error: Cannot load boat classes"));
    return false;
}

void TPursuitWin::RefreshGrid()
{
    filling_ = true;
    const auto& rows = Calc.Rows;
    // One grid row per class plus the header, never fewer than two: 0 classes give 2 rows, 3
    // classes give 4.
    grid1->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
    grid1->ClearNormalCells();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int g = int(i) + 1;
        const pursuit::TClassRow& r = rows[i];
        grid1->SetCell(ColClassName, g, r.Name);
        grid1->SetCell(ColPY, g, QString::number(r.PY));
        // A row's tick box is added once, the first time; after that only its state is set.
        if (!grid1->HasCheckBox(ColSelected, g))
            grid1->AddCheckBox(ColSelected, g, r.Selected);
        grid1->SetCheckBoxState(ColSelected, g, r.Selected);
        // Secs stays empty until the calculator has computed that class.
        grid1->SetCell(ColSecs, g, r.Computed ? QString::number(r.Secs) : QString());
        grid1->SetCell(ColStart, g, r.StartsAt);
        grid1->SetCell(ColStartTimeOfDay, g, r.TimeOfDay);
        // Unticked classes show silver.
        grid1->SetRowColor(g, r.Selected ? platform::clWhite : platform::clSilver);
        // The calculator decides which of its rows are shown. A hidden row keeps its contents.
        if (Calc.Shown(int(i)))
            grid1->UnHideRow(g);
        else
            grid1->HideRow(g);
    }
    filling_ = false;
    // OK, its green and the reminder follow whether Calc holds a calculation.
    const bool done = Calc.HasCalculation();
    btnDone->setEnabled(done);
    btnDone->SetColor(done ? MoneyGreen : platform::clSilver);
    lblReminder->setVisible(done);
    lblRaceFinishTime->setText(Calc.FinishTime());
    colourCalculate();
}

void TPursuitWin::RefreshClassCombo()
{
    // The choice kept is the one Calc has set, not what the list showed. When that class is no
    // longer ticked, findText gives -1 and the list shows nothing.
    const QString current = Calc.ScratchClass;
    classCombo->clear();
    classCombo->addItems(Calc.TickedClasses());
    const int i = classCombo->findText(current);
    // The list is refilled by the code, which does not emit activated, so the times shown are not
    // cleared.
    classCombo->setCurrentIndex(i);
}

QStringList TPursuitWin::listChoices() const
{
    return {classCombo->currentText(), durationCombo->currentText(), startTimeCombo->currentText()};
}

void TPursuitWin::colourCalculate()
{
    // Green only when the calculator reports nothing missing, otherwise light red.
    const platform::TColor c = Calc.MissingParams().isEmpty() ? MoneyGreen : CalcNotReady;
    btnCalculate->SetColor(c);
    // The text colour is chosen to be readable on whichever background was set.
    btnCalculate->SetFontColor(platform::ReadableTextOn(c));
}

void TPursuitWin::btnScratchClassOKClick()
{
    // Calc checks the choice itself. A non-empty answer is its message to the officer, and the
    // grid is refreshed either way.
    const QString msg = Calc.SetScratchClass(classCombo->currentText());
    if (!msg.isEmpty())
        platform::ShowMessage(msg);
    RefreshGrid();
}

void TPursuitWin::BtnDurationOKClick()
{
    // The chosen item's text is the length in minutes: "45" becomes 45.
    const QString msg = durationCombo->currentIndex() < 0 ? QStringLiteral("Please set Race Duration")
                                                           : Calc.SetDuration(durationCombo->currentText().toInt());
    if (!msg.isEmpty())
        platform::ShowMessage(msg);
    RefreshGrid();
}

void TPursuitWin::btnStartTimeOKClick()
{
    // Calc checks the typed text. On success the line shows the time as Calc holds it; on failure
    // the typed text stays for correction.
    const QString msg = Calc.SetStartTime(startTimeCombo->currentText());
    if (!msg.isEmpty())
        platform::ShowMessage(msg);
    else
        startTimeCombo->setCurrentText(Calc.StartTime);
    RefreshGrid();
}

void TPursuitWin::btnCalculateClick()
{
    // The calculator gets the current time of day in seconds along with its held choices.
    const pursuit::TPursuitCalc::Outcome out = Calc.Calculate(TimeToSecs(platform::Now().time()));
    // The race length goes to the program only when times were computed and the program gave a
    // place for it.
    if (out.Computed && PursuitRaceLength)
        *PursuitRaceLength = Calc.DurationMins;
    if (out.Computed) {
        // The reference P.Y per second of the race, to six places. For example, 1000 over 45
        // minutes is 1000/2700 = 0.370370.
        lblPYRatio->setText(QString::number(double(Calc.RefPY) / (Calc.DurationMins * 60.0), 'f', 6));
        // Remembered only when times were computed, so a failed CALCULATE leaves the earlier
        // choices as the reference.
        calculatedWith_ = listChoices();
    }
    RefreshGrid();
    // Problems take precedence over notes; the officer sees one message at most.
    if (!out.Problems.isEmpty())
        platform::ShowMessage(out.Problems);
    else if (!out.Notes.isEmpty())
        platform::ShowMessage(out.Notes);
}

void TPursuitWin::BtnDoneClick()
{
    TConfirmFormOfficer officer;
    // Without a sign-on state 0 is passed. A crNone result keeps the window open.
    myModalResult_ = Calc.Done(SignOnState ? *SignOnState : 0, officer);
    if (myModalResult_ != pursuit::crNone)
        Close();
}

void TPursuitWin::btnCancelClick()
{
    // QUIT always closes, and FormClose tells the officer the settings are kept.
    myModalResult_ = pursuit::crQuit;
    Close();
}

void TPursuitWin::btnAddOtherClassesClick()
{
    // With no classes to offer, the officer has been told and the picker is not shown.
    if (!PursuitOtherClassFrm->LoadOtherClassesToList(programme_))
        return;
    PursuitOtherClassFrm->ShowModal();
    // The picker's ticks are applied however it was closed; ShowModal's result is not looked at.
    AddOtherClasses();
}

void TPursuitWin::AddOtherClasses()
{
    TPursuitOtherClassFrm& picker = *PursuitOtherClassFrm;
    if (picker.Count() == 0)
        return;
    for (int i = 0; i < picker.Count(); ++i) {
        const QString name = picker.ClassName(i);
        // Only changes are applied. A ticked class not in the grid is added with the picker's P.Y,
        // and an unticked one in the grid is removed; any other class is left as it is.
        const bool inGrid = Calc.FindClassRow(name) >= 0;
        if (picker.Ticked(i) && !inGrid)
            Calc.AddClass(name, picker.ClassPY(i));
        else if (!picker.Ticked(i) && inGrid)
            Calc.RemoveClass(name);
    }
    RefreshGrid();
    RefreshClassCombo();
    // With the race's choices complete, the officer sees the new starts at once.
    if (Calc.MissingParams().isEmpty())
        btnCalculateClick();
}

void TPursuitWin::btnPrintGridClick() { printShown(QStringLiteral(" Print Visible Rows?"), false); }

void TPursuitWin::btnPrintSelectedRowsClick() { printShown(QStringLiteral(" Print Selected Rows?"), true); }

void TPursuitWin::printShown(const QString& question, bool selectedOnly)
{
    // The page shows the classes and their starts: the yardstick and tick columns (and, for the
    // selected classes only, the unticked rows) are hidden while it is made, then shown again.
    QList<int> hiddenRows;
    // Grid row r is calculator row r-1. A grid row beyond the calculator's rows counts as
    // unselected.
    if (selectedOnly)
        for (int r = 1; r < grid1->RowCount(); ++r)
            if (!grid1->IsHiddenRow(r) && (std::size_t(r - 1) >= Calc.Rows.size() || !Calc.Rows[std::size_t(r - 1)].Selected)) {
                grid1->HideRow(r);
                hiddenRows << r;
            }
    QList<int> hiddenCols;
    // Only rows and columns that were visible are hidden and recorded, so the restore below shows
    // nothing that was already hidden.
    for (int c : {ColPY, ColSelected})
        if (!grid1->IsHiddenColumn(c)) {
            grid1->HideColumn(c);
            hiddenCols << c;
        }
    // The restore follows whether the officer prints or says no.
    printPage(question);
    for (int r : hiddenRows)
        grid1->UnHideRow(r);
    for (int c : hiddenCols)
        grid1->UnHideColumn(c);
}

void TPursuitWin::printPage(const QString& question)
{
    if (!ConfirmYesNo(question))
        return;
    QString subtitle;
    // The subtitle appears only when the scratch class, the length and the start time are all set.
    if (!Calc.ScratchClass.isEmpty() && Calc.DurationMins > 0 && !Calc.StartTime.isEmpty())
        subtitle = QStringLiteral("Scratch Class: ") + Calc.ScratchClass + QStringLiteral(",  Race Duration: ")
                   + QString::number(Calc.DurationMins) + QStringLiteral(" minutes,  Race Start Time: ") + Calc.StartTime
                   + QStringLiteral(",  Race should finish at: ") + Calc.FinishTime();
    results::TPrintPage page;
    page.Html = results::StringGridHtml(*grid1, QStringLiteral("Pursuit Race Start Times"), subtitle);
    page.DocName = QStringLiteral("Pursuit Race Start Times");
    // Without a folder of the caller's, the PDF goes to the "results" folder under the program's
    // folder.
    page.PdfFolder = PdfFolder.isEmpty() ? AppDir() + QStringLiteral("/results") : PdfFolder;
    page.What = QStringLiteral("the pursuit start times");
    page.LogWhat = QStringLiteral("Pursuit start times");
    // Kept before printing, so it holds the page even when no file is written.
    lastHtml_ = page.Html;
    const QString file = results::PrintPage(this, page);
    // An empty result (previewed, or the file not written) leaves the last PDF's name as it was.
    if (!file.isEmpty())
        lastPdf_ = file;
}

void TPursuitWin::ASTBtnHelpClick()
{
    LogMsg(QStringLiteral(">>> User clicked the Pursuit Calculator Help button"), 2);
    Q_EMIT helpRequested(14);
}

void TPursuitWin::btnLoadPYClick() { LoadClasses(); }

void TPursuitWin::ClearCalcs()
{
    // Nothing to clear: no calculation and no start in the first body row. Returning here saves a
    // refresh on every keystroke.
    if (!Calc.HasCalculation() && grid1->Cells(ColStart, 1).isEmpty())
        return;
    Calc.ClearCalcs();
    RefreshGrid();
}

void TPursuitWin::cbIncludeSHclassesClick()
{
    // Changing the D/H choice always empties the calculation. Both the grid and the scratch list
    // are refreshed, since the rows shown may differ.
    Calc.IncludeSH = cbIncludeSHclasses->isChecked();
    Calc.ClearCalcs();
    RefreshGrid();
    RefreshClassCombo();
}

void TPursuitWin::FormShow()
{
    // Calc takes the box's state before LoadClasses fills the grid. UseKTL and the result are
    // reset on each showing, so closing again needs OK or QUIT.
    Calc.IncludeSH = cbIncludeSHclasses->isChecked();
    LoadClasses();
    Calc.UseKTL = false;
    myModalResult_ = pursuit::crNone;
}

bool TPursuitWin::FormCloseQuery()
{
    // crNone means neither OK nor QUIT has run, for example a close from the window's frame; such
    // a close is refused.
    if (myModalResult_ == pursuit::crNone) {
        LogMsg(QStringLiteral(">>> Pursuit Setup FormClose: MyModalResult=0, so take no action!"), 3);
        return false;
    }
    return true;
}

void TPursuitWin::FormClose()
{
    if (myModalResult_ == pursuit::crQuit) {
        platform::ShowMessage(QStringLiteral("You are leaving the Pursuit Race Setup ( settings are stored, you can come back later!)"));
        LogMsg(QStringLiteral(">>> Pursuit Setup User chose QUIT (mrCancel)"), 4);
    } else {
        LogMsg(QStringLiteral(">>> Pursuit Setup DONE - \"IncludeS/H\" is ") + (Calc.IncludeSH ? QString() : QStringLiteral("NOT"))
                   + QStringLiteral(" CHECKED.") + QStringLiteral("; UseKTL is TRUE"),
               4);
    }
    SetModalResult(myModalResult_);
    // Any result other than crOK and crQuit is logged as OK with sign-in closed.
    const char* what = myModalResult_ == pursuit::crOK ? " (OK)" : myModalResult_ == pursuit::crQuit ? " (CANCEL/Quit)" : " (OK, BUT SignIn is CLOSED)";
    LogMsg(QStringLiteral(">>> Pursuit Setup EXIT, ModalResult is ") + QString::number(myModalResult_) + QLatin1String(what), 3);
}

// ---------------------------------------------------------------------------------------------
// The picker of the classes the club has not adopted
// ---------------------------------------------------------------------------------------------

TPursuitOtherClassFrm::TPursuitOtherClassFrm(QWidget* parent) : platform::TForm(parent)
{
    setObjectName(QStringLiteral("PursuitOtherClassFrm"));
    SetCaption(QStringLiteral("Add Non-Adopted Classes"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Select the Claases to add to the Pursuit Race, then click OK"), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    OtherClassesListView = new QTreeWidget(this);
    OtherClassesListView->setObjectName(QStringLiteral("OtherClassesListView"));
    OtherClassesListView->setColumnCount(2);
    OtherClassesListView->setHeaderLabels({QStringLiteral("Class"), QStringLiteral("PY")});
    OtherClassesListView->setRootIsDecorated(false);
    OtherClassesListView->setSelectionMode(QAbstractItemView::NoSelection);
    OtherClassesListView->setColumnWidth(0, 260);
    // Finger-sized rows, dark text on white; each class is a tick box of its own (its whole name
    // takes the touch), the P.Y beside it takes it too.
    OtherClassesListView->setStyleSheet(QStringLiteral("QTreeWidget { background:white; color:#1a1a1a; font-size:16px; }"
                                                       "QTreeWidget::item { height:44px; }"));
    // A click beside the name, in the P.Y column, toggles the class's box. In column 0 the check
    // box takes the click itself.
    connect(OtherClassesListView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0)
            if (auto* box = qobject_cast<QCheckBox*>(OtherClassesListView->itemWidget(item, 0)))
                box->toggle();
    });
    layout->addWidget(OtherClassesListView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = button(QStringLiteral("OK"), "btnOK", this);
    btnOK->setMinimumWidth(140);
    btnOK->OnClick = [this](QObject*) {
        SetModalResult(platform::mrOk);
        Close();
    };
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    resize(420, 560);
}

bool TPursuitOtherClassFrm::LoadOtherClassesToList(TRaceProgramme* programme)
{
    // The programme is remembered, so a later call with nullptr, as FormShow makes, uses it again.
    if (programme)
        programme_ = programme;
    // Once filled, the list is never reloaded. It and its ticks are kept, and true is returned.
    if (OtherClassesListView->topLevelItemCount() > 0)
        return true;
    if (programme_) {
        // With a programme, the held lines are replaced by its list. Without one, the lines
        // already in otherClasses are used.
        otherClasses.clear();
        programme_->loadALLPYRClassesToList(otherClasses, 960);
    }
    for (const QString& line : otherClasses) {
        // Split at the last '=': "Laser = 1100" gives the name "Laser" and the P.Y "1100". A line
        // without '=' gets an empty P.Y, and a line with an empty name is skipped.
        const int eq = line.lastIndexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        if (name.isEmpty())
            continue;
        auto* item = new QTreeWidgetItem(OtherClassesListView, {QString(), eq < 0 ? QString() : line.mid(eq + 1).trimmed()});
        // Column 0's text stays empty because the check box shows the name, so the name is also
        // kept in UserRole for ClassName.
        item->setData(0, Qt::UserRole, name);
        auto* box = new QCheckBox(name, OtherClassesListView);
        box->setMinimumHeight(44);
        box->setStyleSheet(QStringLiteral("QCheckBox { color:#1a1a1a; font-size:16px; background:white; }"
                                          "QCheckBox::indicator { width:28px; height:28px; }"));
        OtherClassesListView->setItemWidget(item, 0, box);
    }
    // No usable line at all: the officer is told and the picker is not shown.
    if (OtherClassesListView->topLevelItemCount() == 0) {
        platform::ShowMessage(QStringLiteral("No OtherClasses found for PYR data"));
        return false;
    }
    return true;
}

// Uses the remembered programme, and does nothing when the list is already filled.
void TPursuitOtherClassFrm::FormShow() { LoadOtherClassesToList(nullptr); }

int TPursuitOtherClassFrm::Count() const { return OtherClassesListView->topLevelItemCount(); }
QString TPursuitOtherClassFrm::ClassName(int i) const
{
    return OtherClassesListView->topLevelItem(i)->data(0, Qt::UserRole).toString();
}
// The P.Y is read back from column 1. An empty or non-numeric entry gives 0.
int TPursuitOtherClassFrm::ClassPY(int i) const { return OtherClassesListView->topLevelItem(i)->text(1).toInt(); }
QCheckBox* TPursuitOtherClassFrm::tickBox(int i) const
{
    // The tick box is the check box placed in column 0 by LoadOtherClassesToList.
    return qobject_cast<QCheckBox*>(OtherClassesListView->itemWidget(OtherClassesListView->topLevelItem(i), 0));
}
bool TPursuitOtherClassFrm::Ticked(int i) const { return tickBox(i)->isChecked(); }
void TPursuitOtherClassFrm::SetTicked(int i, bool on) { tickBox(i)->setChecked(on); }
