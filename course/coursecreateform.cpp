/*
 * The race course designer window: a full-screen form whose fixed-size client area stacks the lake
 * picture, a paint surface for the drawn course, one shape per mark, the mark park and the panels
 * for the course list, flights, race info, banner, help steps and tools. Taps, drags and menu
 * commands become calls on the shared course model and drawing. The model's change signals come
 * back through syncMarks, syncCourseList and syncGates to refresh the panels. Publishing depends
 * on four model flags (course valid, course drawn, race info valid, flight info valid); edits
 * clear the matching flag, and the publish button follows all four. The layout must be built
 * before the key handler and the drawing, which use the race info panel and the paint box.
 */
#include "course/coursecreateform.h"

#include "course/core/coursestorage.h"
#include "course/core/lakepicture.h"
#include "course/courseadvancedtools.h"
#include "course/coursebanner.h"
#include "course/courseflightspanel.h"
#include "course/coursekeys.h"
#include "course/courselistpanel.h"
#include "course/courseraceinfo.h"
#include "course/coursesettingsdialogs.h"
#include "course/coursestepbar.h"
#include "course/coursetourfrm.h"
#include "course/designercontrols.h"
#include "course/msgdialogutils.h"
#include "platform/os/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/noticestrip.h"
#include "shared/appdir.h"
#include "shared/timeutils.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

using namespace platform;

using designer::Button;
using designer::Panel;
using designer::TouchHeight;

// ---------------------------------------------------------------------------------------------

TCourseDesign::TCourseDesign(TDM5& dm5, QWidget* parent) : TForm(parent), dm5_(dm5)
{
    setObjectName(QStringLiteral("CourseDesign"));
    SetCaption(QStringLiteral("Race Course Designer"));
    // It fills the screen, so a wait for the database is said over its top, as over any window
    // in front (a box would have it beside, where this window leaves no room).
    platform::TNoticeStrip::StandOver(*this);
    // The menu bar and the published picture take 705 of the screen's 720 rows: under a window
    // manager the window is shown full screen, without a title bar that would push its foot off
    // the screen.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        setWindowState(windowState() | Qt::WindowFullScreen);
    KeyPreview = true;
    // Mark drags that end over the lake reach dragEnterEvent, dragMoveEvent and dropEvent here;
    // drops on the mark park are taken by its own event filter instead.
    setAcceptDrops(true);
    // The pop-up menu by a press held still, for a touch screen without a right button.
    auto* hold = new platform::THoldForMenu(this);
    hold->setObjectName(QStringLiteral("holdForMenu"));
    hold->Watch(this);
    // The menu bar above, the design surface (the published picture) below it.
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    // One fixed size is shared by the lake, the paint box, the mark coordinates and the rectangle
    // CapturePicture grabs, so all of them use the same measure.
    Client->setFixedSize(DesignerClientWidth, DesignerClientHeight);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->setNativeMenuBar(false);
    // Menu entries are touch targets too.
    MainMenu->setStyleSheet(QStringLiteral("QMenuBar::item { padding: 15px 14px; } "
                                           "QMenu::item { min-height: 44px; padding: 0px 24px; }"));
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->setMenuBar(MainMenu);
    // The client is aligned to the top left and not stretched, so a screen larger than the design
    // size leaves empty room instead of scaling the lake.
    frame->addWidget(Client, 0, Qt::AlignLeft | Qt::AlignTop);   // under the menu, on a larger screen too
    buildLayout();
    buildMainMenu();
    // RaceInfo exists only after buildLayout, so the key handler and its connection must come
    // after that call.
    CourseKeys = new TCourseKeys(this, Client);
    connect(RaceInfo, &TRaceInfoPanel::fieldDone, CourseKeys, &TCourseKeys::Done);
    // The drawing paints into the paint box's image, so PaintBox1 must already exist; the lake tap
    // handler created earlier reaches Drawing only when a tap arrives.
    Drawing = new TCourseDrawing(Model, PaintBox1->Image(), this);
    // What the model, the drawing and the data module tell the officer is shown by this window.
    connect(&Model, &TCourseModel::told, this, &ShowCourseNotice);
    connect(&dm5_, &TDM5::told, this, &ShowCourseNotice);
    // qOverload selects the no-argument update(), which schedules a repaint of the paint box
    // whenever the drawing changes its surface.
    connect(Drawing, &TCourseDrawing::surfaceChanged, PaintBox1, qOverload<>(&QWidget::update));
    connect(&Model, &TCourseModel::marksChanged, this, [this] { syncMarks(); });
    connect(&Model, &TCourseModel::courseListChanged, this, [this] { syncCourseList(); });
    connect(&Model, &TCourseModel::gatesChanged, this, [this] { syncGates(); });
    // The advanced tools and the course list each switch their look between create mode and
    // move-marks mode on every mode change, whichever control caused it.
    connect(&Model, &TCourseModel::modeChanged, this, [this] {
        const bool create = Model.CourseMode == TCourseModeActions::CreateCourse;
        AdvancedTools->ShowMode(create);
        CourseList->ShowMode(create);
    });
    GateMarkForm = new TGateMarkForm(this);
    CompassForm = new TCompassForm(&dm5_, this);
    // The window opens in move-marks mode at step 0, with the marks placed and the list shown from
    // the model.
    SetCourseMode(TCourseModeActions::MoveMarks);
    SetHelpStep(0);
    syncMarks();
    syncCourseList();
    // Both info flags start cleared, so the publish button stays disabled until each panel's OK
    // has validated its fields.
    SetRaceInfoValid(false);
    SetFlightInfoValid(false);
}

// Siblings created later are painted above earlier ones, so the lake and the park come first and
// the panels lie over them; syncMarks raises the panels again after the marks.
void TCourseDesign::buildLayout()
{
    buildLakeAndPark();
    buildFlightsPanel();
    buildRaceInfoPanel();
    buildCourseList();
    buildStepsAndDesignButtons();
}

void TCourseDesign::buildLakeAndPark()
{
    TheLake = new QLabel(Client);
    TheLake->setObjectName(QStringLiteral("TheLake"));
    TheLake->setPixmap(QPixmap::fromImage(MakeLakePicture()));
    // The lake picture sits at the bottom of the client; the paint box is laid over it with the
    // same rectangle.
    TheLake->setGeometry(0, 0, DesignerClientWidth, DesignerClientHeight);
    PaintBox1 = new TCoursePaintBox(Client);
    PaintBox1->setGeometry(0, 0, DesignerClientWidth, DesignerClientHeight);
    // While the Add Line tool is down and a course is drawn, taps give line end points; otherwise
    // each tap adds a point to the course or asks for a start line.
    connect(PaintBox1, &TCoursePaintBox::tapped, this, [this](const QPoint& at) {
        if (AdvancedTools->AddingLine() && Model.fCourseIsDrawn)
            AddLineClick(at);
        else
            ClickLake(at);
    });

    pnlMarkPark = Panel("pnlMarkPark", Client, {MarkParkLeft, MarkParkTop, MarkParkWidth, MarkParkHeight},
                        ToQColor(clCream));
    // The park accepts drops and is filtered by this form, so markParkEvent handles drags, drops
    // and releases over it before the panel sees them.
    pnlMarkPark->setAcceptDrops(true);
    pnlMarkPark->installEventFilter(this);
    auto* lblPark = new QLabel(QStringLiteral("Mark\nPark"), pnlMarkPark);
    lblPark->setObjectName(QStringLiteral("lblMarkPark"));
    lblPark->setAlignment(Qt::AlignCenter);
    lblPark->setGeometry(0, 4, MarkParkWidth, 36);

    // One shape is made for each mark the model has now, all parented to the client; syncMarks
    // then moves each one onto the lake or into the park.
    for (std::size_t i = 0; i < Model.Marks.size(); ++i) {
        auto* shape = new TMarkShape(Model, int(i), Client);
        // The shape reports its model index; MarkPressed ignores marks that are parked.
        connect(shape, &TMarkShape::pressedForCourse, this, [this](int index) { MarkPressed(index); });
        MarkShapes.push_back(shape);
    }
}

void TCourseDesign::buildFlightsPanel()
{
    // Flights of the race: "Start:" row, then flights 1..6 (merged, or split on a split start line),
    // 4..6 beside 1..3. Rows are a finger high; the start line and the race's flights are all in
    // view, above the mark park.
    Flights = new TFlightsPanel(Client);
    connect(Flights, &TFlightsPanel::splitTapped, this, [this](int flight) { ToggleFlightSplit(flight); });
    // Editing a class only clears the flag when it is set, so an unchecked grid does not refresh
    // its check and the publish button on every keystroke.
    connect(Flights, &TFlightsPanel::classesEdited, this, [this] {
        if (Model.FlightInfoValid)
            SetFlightInfoValid(false);
    });
    connect(Flights, &TFlightsPanel::okTapped, this, [this] { ActnFlightInfoOK(); });
}

void TCourseDesign::buildRaceInfoPanel()
{
    // Race information, with the banner's place below it.
    RaceInfo = new TRaceInfoPanel(Client);
    // Any edit withdraws the race info check; the officer has to tap OK again before publishing.
    connect(RaceInfo, &TRaceInfoPanel::edited, this, [this] { SetRaceInfoValid(false); });
    connect(RaceInfo, &TRaceInfoPanel::okTapped, this, [this] { ActnRaceInfoOK(); });
    Banner = new TCourseBanner(Client);
    connect(Banner, &TCourseBanner::tapped, this, [this] { ActnAddBannerMessage(); });
    connect(Banner, &TCourseBanner::toggleTapped, this, [this] { ToggleBanner(); });
}

void TCourseDesign::buildStepsAndDesignButtons()
{
    // Help steps and the design buttons along the bottom of the lake.
    AdvSteps = new TCourseStepBar(Client);
    connect(AdvSteps, &TCourseStepBar::stepTapped, this, [this](int step) {
        // Step 0 is the move-marks step; any other step tapped on the bar puts the designer in
        // create mode.
        SetCourseMode(step == 0 ? TCourseModeActions::MoveMarks : TCourseModeActions::CreateCourse);
        SetHelpStep(step);
    });
    btnSuggestCourse = Button(QStringLiteral("Suggest Course"), "btnSuggestCourse", Client, {660, 567, 130, TouchHeight});
    btnPublishCourse = Button(QStringLiteral("Publish Course"), "btnPublishCourse", Client, {796, 567, 150, TouchHeight});
    // Publishing starts disabled; updatePublishEnabled turns it on only when all four model flags
    // are set.
    btnPublishCourse->setEnabled(false);
    connect(btnSuggestCourse, &QPushButton::clicked, this, [this] { ActnSuggestCourse(); });
    connect(btnPublishCourse, &QPushButton::clicked, this, [this] { ActnPublishCourse(); });
    // The tools are placed against the course list's left edge, two pixels short of it.
    AdvancedTools = new TAdvancedTools(Client, TCourseListPanel::Left - 2);
    connect(AdvancedTools, &TAdvancedTools::addLineToggled, this, [this](bool down) { AddLineToggled(down); });
    connect(AdvancedTools, &TAdvancedTools::moveMarksTapped, this, [this] {
        SetCourseMode(TCourseModeActions::MoveMarks);
        SetHelpStep(0);
    });
    connect(AdvancedTools, &TAdvancedTools::createCourseTapped, this, [this] {
        SetCourseMode(TCourseModeActions::CreateCourse);
        // Without a valid start line the hint goes back to step 1, setting the start line, instead
        // of step 2.
        SetHelpStep(Model.StartLineValid() ? 2 : 1);
    });
    connect(AdvancedTools, &TAdvancedTools::undoLineTapped, this, [this] {
        SetHelpStep(2);
        Drawing->UndoLastLine();
        // Undoing a line can change whether the course is valid and drawn, so the publish button
        // is checked again.
        updatePublishEnabled();
    });
    connect(AdvancedTools, &TAdvancedTools::resetCourseTapped, this, [this] {
        Drawing->ResetCourse();
        SetHelpStep(0);
        updatePublishEnabled();
    });
    connect(AdvancedTools, &TAdvancedTools::resetMarksTapped, this, [this] {
        // A copy of the marks is taken before the reset so marksMoved can tell whether any mark
        // used by the drawn course was moved.
        const TMarkRecordArray before = Model.Marks;
        Model.ResetMarkPositions(QStringLiteral("ALL"), true);
        marksMoved(before);
    });
}

void TCourseDesign::buildCourseList()
{
    CourseList = new TCourseListPanel(Model, Client);
    connect(CourseList, &TCourseListPanel::entryChosen, this, [this](int entry, const QString& mark) {
        SetCourseMode(TCourseModeActions::CreateCourse);
        // The mark that stood in this entry loses its rounding colours: for example a previous
        // entry "b" resets the colours of "MarkB".
        const QString before = Model.List[std::size_t(entry)];
        if (IsCourseMarkName(before))
            Model.ResetMarkColors(QStringLiteral("Mark") + before.toUpper(), false);
        // A new entry starts with no rounding side, and the course must be drawn again.
        Model.DirState[std::size_t(entry)] = 0;
        Model.SetListEntry(entry, mark);
        Model.fCourseIsDrawn = false;
        // Only entries 4 through 9 make the model resize the course list.
        if (entry > 3 && entry < 10)
            Model.ResizeCourseList();
        updatePublishEnabled();   // a changed list must be drawn again before publishing
    });
    connect(CourseList, &TCourseListPanel::thruChosen, this, [this](const QString& from, const QString& to, bool toEnd) {
        Model.ThruFrom = from;
        Model.ThruTo = to;
        SetCourseMode(TCourseModeActions::CreateCourse);
        const bool fromMark = IsCourseMarkName(from), toMark = IsCourseMarkName(to);
        if (fromMark != toMark) {
            // Half chosen: the gate drawn and checked no longer matches the choice. The second end
            // chosen after the first completes the choice: the officer is told then what is wrong.
            Model.fCourseIsValid = false;
            if (toEnd && !from.isEmpty())
                Model.CheckThruGate();
        } else if (Model.CheckThruGate()) {
            Drawing->Redraw();   // the new line, or none, with the course as it is
        } else {
            Model.fCourseIsValid = false;
        }
        updatePublishEnabled();
    });
    connect(CourseList, &TCourseListPanel::startTapped, this, [this] { ActnSetStartLine(); });
    connect(CourseList, &TCourseListPanel::finishTapped, this, [this] { ActnSetFinishLine(); });
    connect(CourseList, &TCourseListPanel::roundingSideTapped, this, [this](const QString& n) { roundingSideTapped(n); });
    connect(CourseList, &TCourseListPanel::thruDropped, this, [this](int y) { DropThruPanel(y); });
    connect(CourseList, &TCourseListPanel::drawTapped, this, [this] { ActnDrawCourse(); });
    connect(CourseList, &TCourseListPanel::midPointsClicked, this, [this](bool on) {
        Model.IncludeMidPoints = on;
        ActnDrawCourse();
    });
    connect(CourseList, &TCourseListPanel::released, this, [this] {
        // Releasing on the course list in move-marks mode switches to create mode; a release over
        // the mark park does the reverse in markParkEvent.
        if (Model.CourseMode == TCourseModeActions::MoveMarks)
            SetCourseMode(TCourseModeActions::CreateCourse);
    });
}

// ---------------------------------------------------------------------------------------------
// Following the model

void TCourseDesign::syncMarks()
{
    // Each shape follows its model record: a mark on the lake is a child of the client, a parked
    // one a child of the park, and CurrentPos is read in that parent's coordinates.
    for (TMarkShape* s : MarkShapes) {
        const TMarkRecord& r = Model.Marks[std::size_t(s->Index)];
        QWidget* parent = r.OnLake() ? Client : pnlMarkPark;
        if (s->parentWidget() != parent)
            s->setParent(parent);
        // The rectangle is grown by a touch margin around the mark's size, so a small mark still
        // offers a finger-sized target.
        s->setGeometry(QRect(r.CurrentPos, r.Size).marginsAdded(TMarkShape::TouchPad(r.Size)));
        s->show();
        s->raise();
        s->update();
    }
    // Panels stay above the marks.
    for (QWidget* w : std::initializer_list<QWidget*>{CourseList, AdvSteps, AdvancedTools})
        if (w)
            w->raise();
    if (Flights)
        ShowStartInFlightsHeader();   // the centre mark's colour may have changed
}

void TCourseDesign::syncCourseList()
{
    CourseList->ShowList();
    AdvSteps->ShowStep(Model.HelpStep);
}

void TCourseDesign::syncGates()
{
    CourseList->ShowGates();
    ShowStartInFlightsHeader();
}

void TCourseDesign::ShowStartInFlightsHeader()
{
    // A split line's centre mark shows in the mark's colour while it is on the lake; a whole line
    // only a thin grey divider.
    const auto& s = Model.Gate(TGateName::Start);
    QColor divider(Qt::gray);
    // The colour follows the mark's fill, then its brush; a missing or parked centre mark, or one
    // with neither colour set, leaves the grey divider.
    if (s.WantCentreMark) {
        const TMarkRecord* m = Model.FindMarkRecord(s.MarkSplit);
        if (m && m->OnLake() && m->FillColor != clNone)
            divider = ToQColor(m->FillColor);
        else if (m && m->OnLake() && m->BrushColor != clNone)
            divider = ToQColor(m->BrushColor);
    }
    Flights->ShowStart(s, divider);
}

// ---------------------------------------------------------------------------------------------
// Modes, steps and checks

void TCourseDesign::SetCourseMode(TCourseModeActions m) { Model.SetCourseMode(m); }

void TCourseDesign::SetHelpStep(int step)
{
    // Any step outside the bar's range is pulled to its nearest end; for example -1 becomes step
    // 0.
    Model.HelpStep = std::clamp(step, 0, TCourseStepBar::StepCount - 1);
    syncCourseList();
}

void TCourseDesign::SetRaceInfoValid(bool v)
{
    // Each validity setter stores the flag, shows it as a check on its panel and recomputes the
    // publish button, in that order.
    Model.RaceInfoValid = v;
    RaceInfo->ShowChecked(v);
    updatePublishEnabled();
}

void TCourseDesign::SetFlightInfoValid(bool v)
{
    Model.FlightInfoValid = v;
    Flights->ShowChecked(v);
    updatePublishEnabled();
}

void TCourseDesign::updatePublishEnabled()
{
    // All four flags are needed: a valid course list that has not been drawn since its last change
    // keeps publishing off.
    btnPublishCourse->setEnabled(Model.fCourseIsValid && Model.fCourseIsDrawn && Model.RaceInfoValid &&
                                 Model.FlightInfoValid);
}

TRaceInfoFields TCourseDesign::RaceFields() const { return RaceInfo->Fields(); }

std::vector<TFlightGridRow> TCourseDesign::FlightRows() const { return Flights->Rows(); }

void TCourseDesign::ShowRaceDetails()
{
    RaceInfo->ShowDetails(dm5_.getRaceDetails());
    PositionBanner();   // below the average-lap notice when the race has one
}

void TCourseDesign::ShowFlightInfo() { Flights->ShowFlights(dm5_.getFlightInfo()); }

void TCourseDesign::ToggleFlightSplit(int flight)
{
    Flights->ToggleSplit(flight);
    if (Model.FlightInfoValid)
        SetFlightInfoValid(false);
}

bool TCourseDesign::ShowNextStepHint()
{
    QString msg;
    int step = Model.HelpStep;
    // The checks run in publishing order, and only the first failure is reported; course and race
    // info both lead to step 6, flight info to step 7.
    if (!(Model.fCourseIsValid && Model.fCourseIsDrawn)) {
        msg = QStringLiteral("Please check the Course details are complete, then click \"Draw Course\" button");
        step = 6;
    } else if (!Model.RaceInfoValid) {
        msg = QStringLiteral("Please check the Race Info, then click the \"Race Info OK\" button");
        step = 6;
    } else if (!Model.FlightInfoValid) {
        msg = QStringLiteral("Please check the Flight Info, then click the \"Flight Info OK\" button!");
        step = 7;
    }
    // The button is set from the same three checks, so it is on exactly when no message was made.
    btnPublishCourse->setEnabled(msg.isEmpty());
    if (!msg.isEmpty()) {
        ShowErrorDlg(msg);
        SetHelpStep(step);
        return false;
    }
    // Step 8 is the last step, the one for publishing.
    SetHelpStep(8);
    ShowNoticeDlg(QStringLiteral("All looks good! \\n\\r Finally, click \"Publish Course\""));
    return true;
}

bool TCourseDesign::CheckReadyToPublish()
{
    // With all four flags set there is nothing to check and publishing goes ahead.
    if (Model.fCourseIsValid && Model.fCourseIsDrawn && Model.RaceInfoValid && Model.FlightInfoValid)
        return true;
    QString msg;
    // Only the first part that fails is validated again, passing true as the second argument, the
    // same as the panels' OK buttons do for race and flight info.
    if (!Model.fCourseIsValid)
        Model.ValidateCourseList(true, msg);
    else if (!Model.fCourseIsDrawn)
        ;   // a valid course that is not drawn is not checked again
    else if (!Model.RaceInfoValid)
        SetRaceInfoValid(Model.ValidateRaceInfo(RaceFields(), true, msg));
    else {
        // The grid rows are copied into the model's row type, keeping their left, right and split
        // values, as in ActnFlightInfoOK.
        std::vector<TFlightRow> rows;
        for (const auto& r : FlightRows())
            rows.push_back({r.Left, r.Right, r.Split});
        SetFlightInfoValid(Model.ValidateFlightInfo(rows, true, msg));
    }
    return false;   // checked again only now: the officer looks once more before publishing
}

// ---------------------------------------------------------------------------------------------
// Commands

void TCourseDesign::ActnDrawCourse()
{
    // Drawing sets step 5 and create mode first; whether the course counts as drawn is read from
    // the model only after BuildCoursePath.
    SetHelpStep(5);
    SetCourseMode(TCourseModeActions::CreateCourse);
    Drawing->BuildCoursePath();
    syncCourseList();
    updatePublishEnabled();
    // The hint is only offered for a drawn course, so a failed draw leaves the officer at step 5.
    if (Model.fCourseIsDrawn)
        ShowNextStepHint();
}

bool TCourseDesign::ActnLoadPreviousCourse()
{
    // A loaded course comes with the previous race's details, so race and flight info are marked
    // unchecked and must be confirmed for this race.
    const bool ok = ShowPreviousCourse(Model, dm5_, *Drawing);
    if (ok) {
        SetRaceInfoValid(false);
        SetFlightInfoValid(false);
        courseLoaded();
    }
    return ok;
}

void TCourseDesign::ActnSuggestCourse()
{
    // Cancelling the compass dialog leaves the course as it was.
    if (CompassForm->ShowModal() != mrOk)
        return;
    if (DisplaySuggestedCourse(Model, dm5_, *Drawing, CompassForm->SuggestedCourseName()))
        courseLoaded();
}

void TCourseDesign::courseLoaded()
{
    // The gate dialog takes the loaded start marks, so the next Set Start Line opens on them.
    GateMarkForm->TakeMarks(Model.Gate(TGateName::Start));
    CourseList->ShowMidPoints(Model.IncludeMidPoints);
    // Loaded and drawn, as by Draw Course: the step bar and the hint go on to what is left.
    syncCourseList();
    updatePublishEnabled();
    if (Model.fCourseIsDrawn)
        ShowNextStepHint();
}

bool TCourseDesign::chooseGate(TGateName g)
{
    // The gate is copied before the dialog so a line that cannot be drawn can be put back.
    const TGateMarkInfo before = Model.Gate(g);
    if (!OpenGateDialog(Model, *GateMarkForm, g))
        return false;
    // An empty text from CalcGateRecPoints means the gate's points were found.
    const QString err = Model.CalcGateRecPoints(g);
    // A start line needs two marks: one mark at both ends is no line to start on.
    const bool oneMarkStart = err.isEmpty() && g == TGateName::Start && !Model.StartLineValid();
    if (err.isEmpty() && !oneMarkStart)
        return true;
    // A line that cannot be drawn is not taken: the line before it stays, on the lake, in the
    // course list and in the flights' header.
    Model.Gate(g) = before;
    // The signal makes the course list and the flights header show the restored gate again.
    Q_EMIT Model.gatesChanged();
    if (oneMarkStart)
        ShowNoticeDlg(QStringLiteral("To begin a course, set valid Start Marks"));
    else
        ShowMessage(err);
    return false;
}

void TCourseDesign::ActnSetStartLine()
{
    // Step 1 is shown while the gate dialog is open; step 2 only once a start line has been taken.
    SetHelpStep(1);
    if (!chooseGate(TGateName::Start))
        return;
    SetHelpStep(2);
    // The course path always begins at the start line's centre, so an empty path gets one point
    // for it.
    if (Model.CoursePath.empty())
        Model.CoursePath.resize(1);
    Model.CoursePath[0] = Model.Gate(TGateName::Start).CentrePos;
    Model.LastPointIndex = 0;
    // The pen restarts at the start centre, so the next lake tap draws the first leg from there.
    Drawing->PenPos = Model.CoursePath[0];
    // A course that goes beyond its first leg is drawn again from the new start; otherwise the
    // lines are drawn afresh, the new start line among them.
    if (Model.CourseMode == TCourseModeActions::CreateCourse && Model.CoursePath.size() >= 3) {
        ActnDrawCourse();
    } else {
        Model.fCourseIsDrawn = false;
        Drawing->Redraw();
    }
    updatePublishEnabled();
}

void TCourseDesign::ActnSetFinishLine()
{
    SetHelpStep(4);
    if (!chooseGate(TGateName::Finish))
        return;
    // Whether the course was drawn is read before validation, which decides below between marking
    // it undrawn and a plain redraw.
    const bool drawn = Model.fCourseIsDrawn;
    QString msg;
    if (Model.ValidateCourseList(false, msg)) {
        SetHelpStep(5);
        Drawing->Redraw();   // a drawn course is drawn again to its new finish
    } else {
        ShowMessage(msg);
        if (drawn) {
            // The course drawn no longer holds: it must be put right and drawn again.
            Model.fCourseIsDrawn = false;
            // Only the finish line is drawn here; the course drawn before stays on the surface
            // until the officer draws it again.
            Drawing->DrawGateLine(TGateName::Finish);
        } else {
            Drawing->Redraw();
        }
    }
    updatePublishEnabled();
}

void TCourseDesign::ActnRaceInfoOK()
{
    // The step is set even when validation fails, so the step bar stays on race info.
    SetHelpStep(6);
    QString msg;
    SetRaceInfoValid(Model.ValidateRaceInfo(RaceFields(), true, msg));
    // The hint moves on only when the race info passed; a failure keeps the officer at step 6.
    if (Model.RaceInfoValid)
        ShowNextStepHint();
}

void TCourseDesign::ActnFlightInfoOK()
{
    // The step is set even when validation fails, so the step bar stays on flight info.
    SetHelpStep(7);
    QString msg;
    std::vector<TFlightRow> rows;
    for (const auto& r : FlightRows())
        rows.push_back({r.Left, r.Right, r.Split});
    SetFlightInfoValid(Model.ValidateFlightInfo(rows, true, msg));
    // The hint moves on only when the flights passed; a failure keeps the officer at step 7.
    if (Model.FlightInfoValid)
        ShowNextStepHint();
}

void TCourseDesign::HideDesignerControls()
{
    // The step bar, the park and the two buttons are used only while designing; the panels switch
    // to their picture look instead of hiding.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvSteps, pnlMarkPark, btnSuggestCourse, btnPublishCourse})
        w->hide();
    RaceInfo->ShowForPicture();
    Banner->ShowForPicture();
    AdvancedTools->ShowForPicture();
    // The course list reads as a plain list in the picture, and there is no selection in the
    // flights grid; a course without a THRU gate shows no THRU row.
    CourseList->ShowForPicture(IsCourseMarkName(Model.ThruFrom) && IsCourseMarkName(Model.ThruTo));
    Flights->ShowForPicture();
}

void TCourseDesign::ShowDesignerControls()
{
    // This undoes HideDesignerControls: the same four widgets come back and each panel returns to
    // its designing look.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvSteps, pnlMarkPark, btnSuggestCourse, btnPublishCourse})
        w->show();
    RaceInfo->ShowForDesigning();
    Banner->ShowForDesigning();
    AdvancedTools->ShowForDesigning();
    CourseList->ShowForDesigning();
    Flights->ShowForDesigning();
}

QImage TCourseDesign::CapturePicture()
{
    HideDesignerControls();
    // The grab takes the client with its child widgets, so the published picture is the lake, the
    // drawn course, the marks and the panels in their picture look.
    const QImage picture = Client->grab(QRect(0, 0, DesignerClientWidth, DesignerClientHeight)).toImage();
    ShowDesignerControls();
    return picture;
}

void TCourseDesign::ActnPublishCourse()
{
    // Publishing always runs in create mode at step 8, the publishing step, whatever mode the
    // officer was in.
    SetCourseMode(TCourseModeActions::CreateCourse);
    SetHelpStep(8);
    // A failed check has re-validated the first missing part; the hint then tells the officer
    // which part is still missing and sets its step.
    if (!CheckReadyToPublish()) {
        ShowNextStepHint();
        return;
    }
    TCourseRecordSource src;
    src.Race = RaceFields();
    src.Flights = FlightRows();
    TPublishPlaces places;
    // The local copy goes in a courses folder under the application directory; the web place comes
    // from HandOver.
    places.CoursesDir = AppDir() + "/courses";
    places.WebDir = ServerWebPath;
    // A database row is stored only when SetPRO_isPresent has turned the flag on, as HandOver
    // does.
    places.StoreRow = PRO_isPresent();
    // The picture is captured with the designer controls hidden and shown again before the publish
    // runs.
    const TPublishResult r = PublishCourse(CapturePicture(), Model, dm5_, src, places, TodayDate());
    if (!r.Ok) {
        // Nothing was published: the window stays open for another try.
        ShowErrorDlg(r.Error);
        return;
    }
    // A warning does not stop publishing: it is shown, and the course still counts as published.
    if (!r.Warning.isEmpty())
        ShowErrorDlg(r.Warning);
    CourseFileName = r.LocalPath;
    // Listeners receive the local path of the published course file.
    Q_EMIT coursePublished(CourseFileName);
    if (r.RowWaits)
        ShowNoticeDlg(QStringLiteral("Course is published!\n"
                                     "It is on the club screen, but the database is not answering:\n"
                                     "the course is stored in it as soon as the server answers again."));
    else
        ShowNoticeDlg(QStringLiteral("Course is published!"));
    // The window closes only after a successful publish.
    Close();
}

// ---------------------------------------------------------------------------------------------
// The lake, the park and the list panels

QPoint TCourseDesign::StepBarPos() const { return btnSuggestCourse->pos(); }

void TCourseDesign::ClickLake(const QPoint& p)
{
    const auto r = Drawing->AddClickedPoint(p);
    // A tap when the drawing needs a start line opens the start line dialog; the line is drawn
    // only if a valid one was chosen.
    if (r == TCourseDrawing::TClickResult::NeedStartLine) {
        ActnSetStartLine();
        if (Model.StartLineValid())
            Drawing->DrawStartLine();
    }
    // The course list is refreshed after every tap, whether or not a point was added.
    syncCourseList();
}

void TCourseDesign::MarkPressed(int markIndex)
{
    const TMarkRecord& r = Model.Marks[std::size_t(markIndex)];
    // Pressing a mark on the lake counts as a tap at its centre; a parked mark is only dragged,
    // never added to the course.
    if (r.OnLake())
        ClickLake(r.Centre());
}

void TCourseDesign::DropOnLake(int markIndex, const QPoint& p, const QPoint& grabOffset)
{
    // The marks are copied before the move so marksMoved can compare old and new positions.
    const TMarkRecordArray before = Model.Marks;
    // The model moves the mark by its name, taking into account where on the shape it was grabbed.
    Model.DropMarkOnLake(Model.Marks[std::size_t(markIndex)].Name, p, grabOffset, StepBarPos());
    marksMoved(before);
}

void TCourseDesign::DropInPark(int markIndex, const QPoint& parkPoint)
{
    const TMarkRecordArray before = Model.Marks;
    Model.DropMarkInPark(Model.Marks[std::size_t(markIndex)].Name, parkPoint);
    marksMoved(before);
}

void TCourseDesign::marksMoved(const TMarkRecordArray& before)
{
    // Moved marks only matter to a drawn course; an undrawn one will be built from the new
    // positions anyway.
    if (!Model.fCourseIsDrawn)
        return;
    for (std::size_t i = 0; i < before.size() && i < Model.Marks.size(); ++i) {
        const TMarkRecord& now = Model.Marks[i];
        // A change of position or of lake or park clears the drawn flag only for a mark the course
        // uses; moving any other mark keeps the drawing publishable.
        if ((now.CurrentPos != before[i].CurrentPos || now.Location != before[i].Location) &&
            Model.CourseUsesMark(now.Name)) {
            Model.fCourseIsDrawn = false;
            updatePublishEnabled();
            return;
        }
    }
}

void TCourseDesign::DropThruPanel(int listPanelY)
{
    // The list shows touch-high slots; the model keeps the course list's own slot measure.
    const int slot = TCourseListPanel::SlotAt(listPanelY);
    // Slot 1 maps to FirstSlotTop and slot 3 to FirstSlotTop plus two SlotHeight, whatever the
    // panel's own touch-high rows measure.
    Model.MoveThruPanel(TCourseModel::FirstSlotTop + (slot - 1) * TCourseModel::SlotHeight);
    SetCourseMode(TCourseModeActions::CreateCourse);
    CourseList->LayOut();
}

void TCourseDesign::dragEnterEvent(QDragEnterEvent* e)
{
    // Only mark drags are accepted; dragMoveEvent checks the same format, so a drop over the lake
    // is allowed for nothing else.
    if (e->mimeData()->hasFormat(MarkMime))
        e->acceptProposedAction();
}

void TCourseDesign::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasFormat(MarkMime))
        e->acceptProposedAction();
}

void TCourseDesign::dropEvent(QDropEvent* e)
{
    // Data that cannot be read as a mark drag is left unaccepted and nothing moves.
    const std::optional<TMarkDrag> drag = ReadMarkDrag(*e->mimeData());
    if (!drag)
        return;
    // The drop position is in form coordinates and the client sits below the menu bar, so it is
    // mapped into the client's coordinates first.
    DropOnLake(drag->Index, Client->mapFrom(this, e->position().toPoint()), drag->Grab);
    e->acceptProposedAction();
}

bool TCourseDesign::eventFilter(QObject* watched, QEvent* e)
{
    // Only events on the mark park are looked at here; everything else goes to the base form's
    // filter.
    if (watched == pnlMarkPark && markParkEvent(e))
        return true;
    return TForm::eventFilter(watched, e);
}

bool TCourseDesign::markParkEvent(QEvent* e)
{
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
        // Drag enter and drag move events are drop events in Qt, so the cast reads their mime
        // data.
        auto* de = static_cast<QDropEvent*>(e);
        if (de->mimeData()->hasFormat(MarkMime)) {
            de->acceptProposedAction();
            return true;
        }
    } else if (e->type() == QEvent::Drop) {
        // A drop on the park is always accepted and kept from the park panel; a mark is moved only
        // if the drag data can be read, at a point in the park's coordinates.
        auto* de = static_cast<QDropEvent*>(e);
        if (const std::optional<TMarkDrag> drag = ReadMarkDrag(*de->mimeData()))
            DropInPark(drag->Index, de->position().toPoint());
        de->acceptProposedAction();
        return true;
    } else if (e->type() == QEvent::MouseButtonRelease && Model.CourseMode == TCourseModeActions::CreateCourse) {
        SetCourseMode(TCourseModeActions::MoveMarks);
    }
    return false;
}

void TCourseDesign::roundingSideTapped(const QString& indicatorName)
{
    // none -> starboard -> port -> none
    const int entry = indicatorName.mid(6).toInt();
    int& st = Model.DirState[std::size_t(entry)];
    // The state cycles 0, 1, 2, 0: for example a port side (2) becomes 3 % 3 = 0, so the mark's
    // colours are reset.
    st = (st + 1) % 3;
    const int mark = Model.FindMarkFromCourseDir(indicatorName);
    // When no mark matches the indicator, only the stored rounding state changes.
    if (mark >= 0) {
        if (st == 0)
            Model.ResetMarkColors(Model.Marks[std::size_t(mark)].Name, false);
        else
            Drawing->SetMarkRoundingColour(mark, st == 1 ? QStringLiteral("STARBD") : QStringLiteral("PORT"));
    }
    syncCourseList();
}

// The banner follows the bottom of the race info panel, which moves when the race has an
// average-lap notice.
void TCourseDesign::PositionBanner() { Banner->PlaceBelow(RaceInfo->Bottom()); }

const QString& TCourseDesign::BannerHTML() const { return Banner->Html(); }

void TCourseDesign::ActnAddBannerMessage()
{
    PositionBanner();
    QString text = TCourseBanner::DefaultMessage();
    // The query opens on the default message; with OK the banner gets an alert line, the text and
    // the time, with a last argument of 120, and a cancel leaves the default message alone with
    // 50.
    if (InputQuery(QStringLiteral("Banner Message"), QStringLiteral("Set the Message Text"), text)) {
        Banner->SetLines({{QStringLiteral(" !! ALERT !! "), 20, QStringLiteral("#000000"), QStringLiteral("#FF0000")},
                          TCourseBanner::MessageLine(text),
                          {QStringLiteral("at ") + Now().toString(QStringLiteral("hh:mm")), 12,
                           QStringLiteral("#FFFFFF"), QStringLiteral("#000000"), true}},
                         120);
    } else {
        Banner->SetLines({TCourseBanner::MessageLine(TCourseBanner::DefaultMessage())}, 50);
    }
    // The banner is shown in both cases, cancel included.
    Banner->ShowBanner(true);
}

void TCourseDesign::ActnShowUpdatedMessage()
{
    // The banner's text is replaced before toggling, so showing it again always shows the updated
    // message.
    Banner->SetLines({{QStringLiteral(" Course is Updated!"), 20, QStringLiteral("#FFFFFF"), QStringLiteral("#C00000")}}, 50);
    ToggleBanner();
    // The checkable command follows whether the banner is shown after the toggle, not merely that
    // it was tapped.
    Actions.ShowUpdatedMessage->setChecked(Banner->Shown());
}

void TCourseDesign::ActnHideBannerMessage()
{
    Banner->ShowBanner(false);
    Actions.ShowUpdatedMessage->setChecked(false);
}

void TCourseDesign::ToggleBanner()
{
    PositionBanner();
    Banner->Toggle();
}

bool TCourseDesign::ActnCourseWidth()
{
    // The question is asked again until the answer is a whole number from 2 to 6 or is cancelled;
    // for example " 4 " is trimmed and taken, while "7" or "x" asks once more, starting again from
    // 3.
    for (;;) {
        QString answer = QStringLiteral("3");
        if (!AskNumber(QStringLiteral("Course Width"), QStringLiteral("Set Course width (2..6)"), answer))
            return false;
        bool ok = false;
        const int w = answer.trimmed().toInt(&ok);
        if (ok && w >= 2 && w <= 6) {
            Drawing->DrawCourseWidth = w;
            return true;
        }
    }
}

bool TCourseDesign::ActnCourseColour()
{
    // The colour dialog starts from red; a cancel keeps the current course colour.
    TColor chosen = clRed;
    if (!ChooseCourseColour(clRed, chosen))
        return false;
    Drawing->DrawCourseColor = chosen;
    return true;
}

void TCourseDesign::ActnShowWelcomeTour()
{
    if (OfferTour())
        TakeTour(this);
}

QAction* TCourseDesign::addCommand(QMenu* menu, const QString& caption, const std::function<void()>& command)
{
    QAction* a = menu->addAction(caption);
    // The action triggers the command in this window's context, so the connection ends with the
    // window.
    connect(a, &QAction::triggered, this, command);
    return a;
}

void TCourseDesign::enterStep(TCourseModeActions mode, int step)
{
    // The mode is set before the step, as in the other commands that enter a step.
    SetCourseMode(mode);
    SetHelpStep(step);
}

void TCourseDesign::buildMainMenu()
{
    buildCourseMenu();
    buildEventMenu();
    buildPublishMenu();
    buildSettingsMenu();
    // EXIT sits on the menu bar itself, not in a menu, so one tap closes the window.
    Actions.Exit = MainMenu->addAction(QStringLiteral("EXIT"));
    connect(Actions.Exit, &QAction::triggered, this, [this] { Close(); });
    QMenu* help = MainMenu->addMenu(QStringLiteral("Help"));
    Actions.ShowWelcomeTour = addCommand(help, QStringLiteral("Show Welcome Tour"), [this] { ActnShowWelcomeTour(); });

    // Each command by a name of its own ("actnLoadPreviousCourse" ...).
    const TActions& all = Actions;
    // Every listed action is created in the build calls above, so they must run before this loop;
    // the name is "actn" plus the caption's letters only, for example "Set Race #" becomes
    // "actnSetRace".
    for (QAction* a : {all.LoadPrevious, all.SuggestCourse, all.MoveMarks, all.SetStartLine, all.AddCourseMarks,
                       all.SetThruGate, all.SetFinishLine, all.DrawCourse, all.ShowUpdatedMessage, all.SetRaceNo,
                       all.SetStartTime, all.SetLaps, all.SetEventName, all.EditFlights, all.PublishCourse,
                       all.ShowDesigner, all.AddBanner, all.HideBanner, all.ShowLake, all.BackgroundColour,
                       all.CourseColour, all.CourseWidth, all.Exit, all.ShowWelcomeTour})
        a->setObjectName(QStringLiteral("actn") + a->text().remove(QRegularExpression(QStringLiteral("[^A-Za-z]"))));
}

void TCourseDesign::buildCourseMenu()
{
    TActions& A = Actions;
    QMenu* course = MainMenu->addMenu(QStringLiteral("Create Course"));
    A.LoadPrevious = addCommand(course, QStringLiteral("Load Previous Course"), [this] { ActnLoadPreviousCourse(); });
    A.SuggestCourse = addCommand(course, QStringLiteral("Suggest Course"), [this] { ActnSuggestCourse(); });
    A.MoveMarks = addCommand(course, QStringLiteral("Move Marks"), [this] { enterStep(TCourseModeActions::MoveMarks, 0); });
    A.SetStartLine = addCommand(course, QStringLiteral("Set Start Line"), [this] {
        // Create mode is set first so ActnSetStartLine redraws a course that already has more than
        // its first leg.
        SetCourseMode(TCourseModeActions::CreateCourse);
        ActnSetStartLine();
    });
    A.AddCourseMarks = addCommand(course, QStringLiteral("Add Course Marks"), [this] {
        // Step 2 is adding course marks; the list's first entry takes the focus so marks can be
        // entered at once.
        enterStep(TCourseModeActions::CreateCourse, 2);
        CourseList->FocusFirstEntry();
    });
    A.SetThruGate = addCommand(course, QStringLiteral("Set THRU Gate Line"), [this] {
        enterStep(TCourseModeActions::CreateCourse, 3);
        CourseList->FocusThru();
    });
    A.SetFinishLine = addCommand(course, QStringLiteral("Set Finish Line"), [this] {
        // Create mode is set before the finish line command runs.
        SetCourseMode(TCourseModeActions::CreateCourse);
        ActnSetFinishLine();
    });
    A.DrawCourse = addCommand(course, QStringLiteral("Draw Course"), [this] { ActnDrawCourse(); });
    A.ShowUpdatedMessage = addCommand(course, QStringLiteral("Show Updated Message"), [this] { ActnShowUpdatedMessage(); });
    A.ShowUpdatedMessage->setCheckable(true);
}

// Event Info and Flight Info: each command puts the field (or the grid) in hand with its keys.
void TCourseDesign::buildEventMenu()
{
    TActions& A = Actions;
    QMenu* event = MainMenu->addMenu(QStringLiteral("Event Info"));
    using F = TRaceInfoPanel::TField;
    // Each race info command sets step 6 in create mode and hands one field to the officer; the
    // lambda is copied into each command and captures only this.
    auto field = [this](F f) {
        enterStep(TCourseModeActions::CreateCourse, 6);
        RaceInfo->TakeField(f);
    };
    A.SetRaceNo = addCommand(event, QStringLiteral("Set Race #"), [field] { field(F::RaceNumber); });
    A.SetStartTime = addCommand(event, QStringLiteral("Set Start Time"), [field] { field(F::StartTime); });
    A.SetLaps = addCommand(event, QStringLiteral("Set Laps"), [field] { field(F::Laps); });
    A.SetEventName = addCommand(event, QStringLiteral("Set Event Name"), [field] { field(F::EventName); });

    QMenu* flights = MainMenu->addMenu(QStringLiteral("Flight Info"));
    A.EditFlights = addCommand(flights, QStringLiteral("Edit Flights"), [this] {
        // Step 7 belongs to the flights, as in ActnFlightInfoOK; editing starts at the first
        // class.
        enterStep(TCourseModeActions::CreateCourse, 7);
        Flights->EditFirstClass();
    });
}

void TCourseDesign::buildPublishMenu()
{
    QMenu* publish = MainMenu->addMenu(QStringLiteral("Publish"));
    TActions& A = Actions;
    A.PublishCourse = addCommand(publish, QStringLiteral("Publish Course"), [this] { ActnPublishCourse(); });
    A.ShowDesigner = addCommand(publish, QStringLiteral("Show Designer Items"), [this] {
        // The repaint redraws the client at once after the controls come back.
        ShowDesignerControls();
        Client->repaint();
    });
}

void TCourseDesign::buildSettingsMenu()
{
    QMenu* settings = MainMenu->addMenu(QStringLiteral("Settings"));
    TActions& A = Actions;
    A.AddBanner = addCommand(settings, QStringLiteral("Add Banner Message"), [this] { ActnAddBannerMessage(); });
    A.HideBanner = addCommand(settings, QStringLiteral("Hide Banner Message"), [this] { ActnHideBannerMessage(); });
    A.ShowLake = settings->addAction(QStringLiteral("actnShowLake"));
    A.BackgroundColour = settings->addAction(QStringLiteral("Background Colour"));
    // These two entries are plain actions with nothing connected, so they are disabled.
    A.ShowLake->setEnabled(false);   // no command behind them
    A.BackgroundColour->setEnabled(false);
    A.CourseColour = addCommand(settings, QStringLiteral("Course Colour"), [this] {
        // A new colour or width is drawn again only when a course is already drawn; otherwise it
        // waits for the next Draw Course.
        if (ActnCourseColour() && Model.fCourseIsDrawn)
            ActnDrawCourse();
    });
    A.CourseWidth = addCommand(settings, QStringLiteral("Course Width"), [this] {
        if (ActnCourseWidth() && Model.fCourseIsDrawn)
            ActnDrawCourse();
    });
}

void TCourseDesign::contextMenuEvent(QContextMenuEvent* e)
{
    // A menu opened by a held press must not also reach the lake as a tap.
    PaintBox1->ForgetPress();   // the press held for the menu is no tap on the lake
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("DesignerPopupMenu"));
    ApplyTouchSizes(&menu);
    // The pop-up reuses the main menu's actions, so their checks and commands are the same as in
    // the menu bar.
    for (QAction* a : {Actions.LoadPrevious, Actions.ShowUpdatedMessage, Actions.AddBanner, Actions.HideBanner,
                       Actions.MoveMarks, Actions.DrawCourse})
        menu.addAction(a);
    menu.addSeparator();
    menu.addAction(Actions.Exit);
    // The menu runs modally at the press position and is destroyed with this function.
    menu.exec(e->globalPos());
}

void TCourseDesign::HandOver(const QString& webPath, const QString& raceDescriptor, int avLap,
                             const QString& flightList)
{
    // The web path is used by the next publish; the race and flight records go to the data module,
    // from which FormActivate fills the panels when it has them.
    ServerWebPath = webPath;
    dm5_.setCourseRaceDetailRec(raceDescriptor, avLap);
    dm5_.setCourseFlightInfoRec(flightList);
    // Turning the flag on makes publishing store a database row.
    SetPRO_isPresent(true);
}

void TCourseDesign::AddLineToggled(bool down)
{
    // Any toggle drops a half-set line start and its cross cursor.
    AddLineStart.reset();
    PaintBox1->unsetCursor();
    if (!down)
        return;
    // Both gates are computed again so their centres are current before they are compared.
    Model.CalcGateRecPoints(TGateName::Start);
    Model.CalcGateRecPoints(TGateName::Finish);
    const bool sameCentre = Model.Gate(TGateName::Start).CentrePos == Model.Gate(TGateName::Finish).CentrePos;
    // When the start and finish share a centre, or mid points are drawn, no line to the finish is
    // offered: the line is set by two taps.
    if (sameCentre || Model.IncludeMidPoints) {
        ShowMessage(QStringLiteral("Click to set the line start point"));
        return;
    }
    // A line drawn to the finish completes the command, so the tool is released; a No or a failed
    // draw falls back to two taps.
    if (AskYesNoDlg(QStringLiteral("Add a line to Finish?")) == mrYes && Drawing->DrawLineToFinish()) {
        AdvancedTools->LetUpAddLine();
        return;
    }
    ShowMessage(QStringLiteral("Click to set the line start point"));
}

void TCourseDesign::AddLineClick(const QPoint& p)
{
    // The first tap only records the start and shows the cross cursor; the second draws the line
    // and releases the tool.
    if (!AddLineStart) {
        AddLineStart = p;
        PaintBox1->setCursor(Qt::CrossCursor);
        return;
    }
    Drawing->DrawAddedLine(*AddLineStart, p);
    AddLineStart.reset();
    PaintBox1->unsetCursor();
    AdvancedTools->LetUpAddLine();
}

void TCourseDesign::FormShow()
{
    // A window opened without a finished course offers the tour, once it is on the screen.
    if (!(Model.fCourseIsValid && Model.fCourseIsDrawn))
        QTimer::singleShot(500, this, [this] {
            // The window may have closed during the delay, so the tour starts only if it is still
            // visible.
            if (isVisible())
                ActnShowWelcomeTour();
        });
}

void TCourseDesign::FormReactivate()
{
    // A line start set before the window lost focus is dropped, so the next tap starts a new line.
    AddLineStart.reset();
    PaintBox1->unsetCursor();
}

void TCourseDesign::FormActivate()
{
    FormReactivate();
    // Each activation clears both checks, so race and flight info are confirmed again even when
    // their data has not changed.
    SetFlightInfoValid(false);
    SetRaceInfoValid(false);
    // Panels are refilled only when the data module has race or flight data.
    if (dm5_.HaveRaceInfo())
        ShowRaceDetails();
    if (dm5_.HaveFlightInfo())
        ShowFlightInfo();
    if (Model.fCourseIsValid && Model.fCourseIsDrawn) {
        // A kept course is rebuilt in create mode; otherwise the course is reset.
        if (AskYesNoDlg(QStringLiteral("Keep Previous Course?")) == mrYes) {
            SetCourseMode(TCourseModeActions::CreateCourse);
            Drawing->BuildCoursePath();
        } else {
            Drawing->ResetCourse();
        }
    }
}

bool TCourseDesign::FormCloseQuery()
{
    // The message box shows its text as it stands: one ampersand ("&&" is a button caption's escape).
    return AskYesNoDlg(QStringLiteral("Close & return to PRO Zizi Dovarev?")) == mrYes;
}
