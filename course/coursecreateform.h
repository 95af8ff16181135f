#pragma once
// TCourseDesign: the full-screen window in which the race officer designs, checks and publishes
// the day's course on the lake picture. It holds the menu, the lake and the mark park, lays its
// panels on the lake (each owns its controls and tells what the officer did by signals), runs the
// commands that change the course model and shows the model through the panels as it changes; the
// model, the drawing, storage and publishing live in their own units.
#include "course/core/coursedrawing.h"
#include "course/core/coursemodel.h"
#include "course/core/coursepublish.h"
#include "course/core/data5.h"
#include "course/coursecompassfrm.h"
#include "course/core/courserow.h"
#include "course/coursegatemarkfrm.h"
#include "course/coursemarkshape.h"
#include "course/coursepaintbox.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <functional>
#include <optional>
#include <vector>

class TAdvancedTools;
class TCourseBanner;
class TCourseKeys;
class TCourseListPanel;
class TCourseStepBar;
class TFlightsPanel;
class TRaceInfoPanel;

class TCourseDesign : public platform::TForm {
    Q_OBJECT
public:
    TCourseDesign(TDM5& dm5, QWidget* parent = nullptr);

    TCourseModel Model;
    TCourseDrawing* Drawing = nullptr;

    // Set by the main window before every showing.
    QString ServerWebPath;
    QString CourseFileName;   // the last picture published here
    bool PRO_isPresent() const { return dm5_.PRO_isPresent; }
    void SetPRO_isPresent(bool on) { dm5_.PRO_isPresent = on; }

    // What the main window hands over before every showing: the web folder for the picture, the
    // race descriptor with its average-lap flag, and the flight list. The race officer's station
    // is present from then on (database work is allowed).
    void HandOver(const QString& webPath, const QString& raceDescriptor, int avLap, const QString& flightList);

    // The Add Line tool's start point (none until the first click on the lake).
    std::optional<QPoint> AddLineStart;

    // ---- commands ----
    void SetCourseMode(TCourseModeActions m);
    void SetHelpStep(int step);
    int HelpStep() const { return Model.HelpStep; }
    void ActnDrawCourse();
    bool ActnLoadPreviousCourse();
    void ActnSuggestCourse();
    void ActnSetStartLine();
    void ActnSetFinishLine();
    void ActnRaceInfoOK();
    void ActnFlightInfoOK();
    void ActnPublishCourse();
    // Banner messages over the lake (part of the published picture).
    void PositionBanner();
    void ActnAddBannerMessage();
    void ActnShowUpdatedMessage();
    void ActnHideBannerMessage();
    void ToggleBanner();   // the "Add a Message" / "Hide Message" button
    // The banner's text in the system's HTML dialect.
    const QString& BannerHTML() const;
    // "Course Width": asked again until the answer is 2..6; false when cancelled.
    bool ActnCourseWidth();
    void ActnShowWelcomeTour();
    // "Course Colour": the colour chosen becomes the course's; cancelling leaves it.
    bool ActnCourseColour();
    // The Add Line tool pressed down or let up, and a click on the lake while it is down.
    void AddLineToggled(bool down);
    void AddLineClick(const QPoint& p);
    // The start line heads the flights grid: from, centre (coloured as its mark) and to.
    void ShowStartInFlightsHeader();
    void ShowRaceDetails();
    void ShowFlightInfo();
    void ToggleFlightSplit(int flight);
    bool ShowNextStepHint();
    bool CheckReadyToPublish();
    void SetRaceInfoValid(bool v);
    void SetFlightInfoValid(bool v);
    TRaceInfoFields RaceFields() const;
    std::vector<TFlightGridRow> FlightRows() const;

    // ---- the lake and the park (also what drag and drop ends in) ----
    void ClickLake(const QPoint& p);
    void DropOnLake(int markIndex, const QPoint& p, const QPoint& grabOffset);
    void DropInPark(int markIndex, const QPoint& parkPoint);
    // The THRU panel let go at y in the list panel: it snaps to the slot there.
    void DropThruPanel(int listPanelY);
    void MarkPressed(int markIndex);
    QPoint StepBarPos() const;
    // The window as it will be published (designer controls hidden).
    QImage CapturePicture();
    void HideDesignerControls();
    void ShowDesignerControls();

Q_SIGNALS:
    // A picture was published (its local path); the main window shows it.
    void coursePublished(const QString& file);

protected:
    void FormShow() override;
    // Once per showing: the race and flights are checked again and a finished course may be
    // kept. A box of the designer's own closing re-activates it and only forgets an Add Line
    // start point.
    void FormActivate() override;
    void FormReactivate() override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool FormCloseQuery() override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // ---- controls (each with its object name, the name tests find it by) ----
    // The main menu above the design surface; `Client` is the surface (the lake and everything on
    // it, 1264 x 661), and the published picture is taken of it.
    QMenuBar* MainMenu = nullptr;
    QWidget* Client = nullptr;
    struct TActions {
        QAction *LoadPrevious, *SuggestCourse, *MoveMarks, *SetStartLine, *AddCourseMarks, *SetThruGate,
            *SetFinishLine, *DrawCourse, *ShowUpdatedMessage;
        QAction *SetRaceNo, *SetStartTime, *SetLaps, *SetEventName, *EditFlights;
        QAction *PublishCourse, *ShowDesigner;
        QAction *AddBanner, *HideBanner, *ShowLake, *BackgroundColour, *CourseColour, *CourseWidth;
        QAction *Exit, *ShowWelcomeTour;
    } Actions{};
    QLabel* TheLake = nullptr;
    TCoursePaintBox* PaintBox1 = nullptr;
    std::vector<TMarkShape*> MarkShapes;
    QWidget* pnlMarkPark = nullptr;
    // The panels, each with its controls and what it shows (their object names in quotes).
    TFlightsPanel* Flights = nullptr;         // "pnlFlights", with Flight Info OK
    TRaceInfoPanel* RaceInfo = nullptr;       // "pnlRaceInfo", with Race Info OK
    TCourseBanner* Banner = nullptr;          // "pnlBannerMsg", with its button
    TCourseListPanel* CourseList = nullptr;   // "pnlCourseList"
    TCourseStepBar* AdvSteps = nullptr;       // "AdvSteps"
    TAdvancedTools* AdvancedTools = nullptr;  // "pnlAdvanceDesignButtons", behind "more"
    QPushButton* btnSuggestCourse = nullptr;
    QPushButton* btnPublishCourse = nullptr;
    // The keys of the fields that take text (race information, flights' classes).
    TCourseKeys* CourseKeys = nullptr;
    TGateMarkForm* GateMarkForm = nullptr;
    TCompassForm* CompassForm = nullptr;

    // The window is built panel by panel, the main menu menu by menu.
    void buildMainMenu();
    void buildCourseMenu();
    void buildEventMenu();
    void buildPublishMenu();
    void buildSettingsMenu();
    QAction* addCommand(QMenu* menu, const QString& caption, const std::function<void()>& command);
    void enterStep(TCourseModeActions mode, int step);
    void buildLayout();
    void buildLakeAndPark();
    void buildFlightsPanel();
    void buildRaceInfoPanel();
    void buildStepsAndDesignButtons();
    void buildCourseList();
    void syncMarks();
    void syncCourseList();
    void syncGates();
    void updatePublishEnabled();
    // The gate dialog for a line; the line chosen is taken only when its marks are on the lake
    // and a start line has two of them (otherwise the officer is told why and the line before
    // stays). True when taken.
    bool chooseGate(TGateName g);
    // A stored or suggested course was put into the model and drawn.
    void courseLoaded();
    // After marks were moved (their records before): a drawn course round a mark that moved is
    // no longer the course on the lake, and must be drawn again before it is published.
    void marksMoved(const TMarkRecordArray& before);
    // What the mark park does with a mark dropped on it and a tap; true when the event is taken.
    bool markParkEvent(QEvent* e);
    void roundingSideTapped(const QString& indicatorName);

    TDM5& dm5_;
};
