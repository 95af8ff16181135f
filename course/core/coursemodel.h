#pragma once
// The course the race officer designs: the twenty marks (on the lake or in the mark park), the
// start, THRU and finish lines, the course list of up to ten marks and the point list the course is
// drawn from, with the checks that decide whether the course is complete. No windows: the designer
// window shows this model, follows its signals and shows what it is told.
#include "course/core/coursetypes.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <array>
#include <vector>

// The texts of the race-information fields of the designer.
struct TRaceInfoFields {
    QString EventName;
    QString RaceNumber;
    QString StartTime;   // "hh:mm"
    QString Laps;
};

// One row of the flights grid: column 1 and column 3 (column 3 empty for a merged row).
struct TFlightRow {
    QString Left;
    QString Right;
    bool Split = false;
};

class TCourseModel : public QObject {
    Q_OBJECT
public:
    static constexpr int ListEntries = 10;   // course-list entries the officer uses
    static constexpr int ListCombos = 12;    // list entries that exist (11 and 12 stay out of sight)
    static constexpr int SlotHeight = 28;
    static constexpr int FirstSlotTop = 64;
    static constexpr int ResetThruTop = 232;

    explicit TCourseModel(QObject* parent = nullptr);

    // ---- race and flight information ----
    // Checks the race information; the last failing check gives the message (told as an error
    // when `show`). True when there is no message.
    bool ValidateRaceInfo(const TRaceInfoFields& f, bool show, QString& msg);
    // True when some flight row has text; else "Please add some information to the Flight list!".
    bool ValidateFlightInfo(const std::vector<TFlightRow>& rows, bool show, QString& msg);

    // ---- marks ----
    TMarkRecordArray Marks;
    // The twenty marks as designed: the lake's buoys, then the mark park's marks.
    static TMarkRecordArray DesignedMarks();
    void BuildMarkRecords();
    // Index of the mark "Mark" + the first five characters of a list name (case ignored), -1 when none.
    int FindMarkShape(const QString& listName) const;
    // As FindMarkShape; `error` says why the mark cannot be used as a lake mark (empty when it can).
    int FindLakeMark(const QString& listName, bool& onLake, QString& error) const;
    const TMarkRecord* FindMarkRecord(const QString& listName) const;
    bool IsMarkOnLake(const QString& listName) const;
    // Moves the record of a shape; false when there is none of that name.
    bool SetMarkRecordPos(const QString& shapeName, const QString& location, const QPoint& pos);
    // Puts one mark ("MarkA") or all marks back to their designed place and fill.
    void ResetMarkPositions(const QString& shapeName, bool all);
    void ResetMarkColors(const QString& shapeName, bool all);
    // Puts a mark (list name) on the lake with its centre on `centre`, or its left/top at `leftTop`.
    bool PlaceMarkCentreOnLake(const QString& listName, const QPoint& centre);
    bool PlaceMarkOnLake(const QString& listName, const QPoint& leftTop);
    // The mark whose shape covers a lake point (index, -1 when none).
    int MarkAtLakePoint(const QPoint& p) const;
    // Whether the course list or a gate line names the mark of that shape ("MarkA").
    bool CourseUsesMark(const QString& shapeName) const;

    // ---- gate lines ----
    std::array<TGateMarkInfo, 3> Gates;
    TGateMarkInfo& Gate(TGateName g) { return Gates[std::size_t(g)]; }
    const TGateMarkInfo& Gate(TGateName g) const { return Gates[std::size_t(g)]; }
    QString ThruFrom, ThruTo;   // the two THRU choices
    // Fills FromPos, ToPos and CentrePos of a gate; the error text, empty when all went well.
    QString CalcGateRecPoints(TGateName g);
    bool StartLineValid() const;
    bool FinishLineValid() const;
    bool CheckThruGate();        // tells its own message
    QString CheckGateLines();    // "Please Check the ..." or empty

    // ---- course list ----
    std::array<QString, ListCombos + 1> List;   // entries 1..12 (0 unused)
    std::array<int, ListCombos + 1> DirState{}; // rounding-side indicators: 0 none, 1 starboard, 2 port
    int ThruTop = ResetThruTop;                 // top of the THRU panel in the list panel
    int ListPanelHeight = 310;
    int ThruSlot() const { return (ThruTop - FirstSlotTop) / SlotHeight + 1; }
    QString ThruAfterName() const;
    void SetListEntry(int entry, const QString& text);
    int CompactCourseList();
    // The gate lines are usable and every mark of the list is on the lake. How many marks there
    // are is for the drawing to judge: none gets "Please add some Marks!", one "Not enough course
    // marks!".
    bool ValidateCourseList(bool showErrors, QString& msg);
    // Mark of list entry "LUMk" + n (index, -1 when none); the error texts are told when asked.
    int FindMarkFromCourseCombo(const QString& comboName, bool showErrors) const;
    int FindMarkFromCourseDir(const QString& indicatorName) const;
    void SetDirIndicatorForEntry(int entry, const QString& side);
    // Panel height and THRU place for the entries chosen (the list's resizing).
    void ResizeCourseList();

    // ---- moving marks and the THRU gate (drag and drop) ----
    // Where a mark dropped on the lake goes: the mouse point less the grab offset, kept on the
    // water and clear of the top-left panels and of the help-step bar at `stepBar` (its left/top).
    static QPoint LakeDropPosition(const QPoint& mouse, const QPoint& offset, const QPoint& stepBar);
    void DropMarkOnLake(const QString& shapeName, const QPoint& mouse, const QPoint& offset, const QPoint& stepBar);
    // A mark dropped into the mark park at a park point goes into the slot there, or the first
    // free slot from the top when that one is taken; its left/top in the park.
    QPoint DropMarkInPark(const QString& shapeName, const QPoint& parkPoint);
    // The THRU panel dropped at y in the list panel snaps to a slot; the gate follows the entry above.
    void MoveThruPanel(int y);

    // ---- the course ----
    std::vector<QPoint> CoursePath;
    int MarkCount = 0;
    int LastPointIndex = -1;
    bool fCourseIsValid = false;
    bool fCourseIsDrawn = false;
    bool IncludeMidPoints = false;   // "AddStart/Finish Midpoints"
    TCourseModeActions CourseMode = TCourseModeActions::MoveMarks;
    int HelpStep = 0;
    bool RaceInfoValid = false;
    bool FlightInfoValid = false;

    void SetCourseMode(TCourseModeActions m);
    void ResetCourse();
    void ClearCourseList();
    void ClearGates();
    // Fills CoursePath from the gates and list (after ValidateCourseList); the notice text when the
    // course is not complete, empty when the path is ready to be drawn.
    QString FillCoursePath();

Q_SIGNALS:
    void marksChanged();
    void courseListChanged();
    void gatesChanged();
    void modeChanged();
    // Something the officer must be told now (the designer shows it before the call returns).
    // The drawing and the storage steps tell through the model too.
    void told(TCourseNotice kind, const QString& text) const;

private:
    int findRecord(const QString& shapeName) const;
};
