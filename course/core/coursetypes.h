#pragma once
// The course designer's shared types: marks, gate lines, the race and flight details handed over by
// the main window, one row of table `courses`, and the fixed table of list names of the marks.
// No windows: what the officer must be told goes out as a signal with a TCourseNotice.
#include "platform/image/colors.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>
#include <vector>

// Colours of the designer ($00BBGGRR values).
namespace coursecolors {
constexpr platform::TColor Orange = 3381759;         // fixed buoys, the D3/D4 Dan marks
constexpr platform::TColor StarboardGreen = 4652870; // a mark rounded to starboard
constexpr platform::TColor PortRed = 3355647;        // a mark rounded to port
constexpr platform::TColor GateAqua = 16776960;      // dashed gate lines
constexpr platform::TColor GateFill = 255;           // the centre circle of a split line
} // namespace coursecolors

// Names of the two places a mark shape can sit on.
inline const QString LakeLocation = QStringLiteral("CourseDesign");
inline const QString ParkLocation = QStringLiteral("pnlMarkPark");

// The mark park panel on the designer's client area (left, top, width, height).
constexpr int MarkParkLeft = 2, MarkParkTop = 187, MarkParkWidth = 45, MarkParkHeight = 451;
// Where a mark on the lake may have its left and top (a mark let go elsewhere is brought inside),
// and the widest mark: nothing of the designer's own may lie over this room.
constexpr int LakeMarkLeftMin = 50, LakeMarkLeftMax = 900, LakeMarkTopMin = 170, LakeMarkTopMax = 570;
constexpr int LargestMarkSize = 30;
// The designer's client area, and so the lake picture and the published picture.
constexpr int DesignerClientWidth = 1264, DesignerClientHeight = 661;

enum class TBrushStyle { bsSolid, bsClear, bsVertical };

// One mark shape of the designer.
struct TMarkRecord {
    int Tag = 0;                  // index in the mark table
    QString Name;                 // shape name, "MarkA"
    QPoint DesignPos;             // left/top as designed
    QPoint CurrentPos;            // left/top now
    QString DesignLocation;       // LakeLocation or ParkLocation
    QString Location;             // where the shape was last put
    platform::TColor BrushColor = platform::clNone;
    platform::TColor CourseColor = platform::clNone;
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;
    bool HasPicture = false;
    // What the shape looks like (kept with the record so that the mark table alone describes a mark)
    QSize Size{30, 30};
    QString Text;                 // the letter shown on the shape
    platform::TColor PenColor = platform::clNone;
    platform::TColor FillColor = platform::clNone;   // fill shown now (design or rounding colour)

    bool OnLake() const { return !Location.startsWith(QStringLiteral("pnlM")); }
    // Centre of the shape in the coordinates of its place.
    QPoint Centre() const { return {CurrentPos.x() + Size.width() / 2, CurrentPos.y() + Size.height() / 2}; }
};
using TMarkRecordArray = std::vector<TMarkRecord>;

enum class TCourseModeActions { MoveMarks, CreateCourse };

// How a message of the course's model, drawing or data module is put to the officer: a plain
// message box, an error or a notice in the designer's large boxes. The core only says which; the
// designer window shows it.
enum class TCourseNotice { Message, Error, Notice };

enum class TGateName { Start = 0, Gate = 1, Finish = 2 };

struct TGateMarkInfo {
    TGateName GateType = TGateName::Start;
    bool WantCentreMark = false;
    bool WantFinishAfter = false;
    QString MarkFrom;
    QString MarkTo;
    QString MarkSplit;
    QString MarkAfter;
    QPoint FromPos;
    QPoint ToPos;
    QPoint CentrePos;
};

struct TRaceDetailRec {
    int RaceNumber = 0;
    QString RaceName;         // the event's name
    QString RaceTime = QStringLiteral("00:00");
    int RaceAvLap = 0;        // > 0: average-lap scoring
};

// Flights 1..6 of the race (Kestrel runs up to six).
constexpr int CourseFlightCount = 6;
struct TFlightInfoRec {
    std::array<QString, CourseFlightCount> Flights;   // Flights[0] is flight 1
    const QString& Flight(int i) const { return Flights.at(std::size_t(i - 1)); }
};

// One row of table `courses`.
struct TCoursesTblRec {
    int cseID = 0;
    QString cseDate, cseEvent, cseRaceNumber, cseStart, cseLaps, cseFileName, cseFlights, cseMarkInfo,
        cseStartGate, cseFinishGate, cseTHRUGate;
    int cseIncludeMidPoints = 0;
};

// A gate mark that is unknown or not on the lake.
class EMarkInvalidLocation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The list names of the marks; entry 0, "-", means "no mark".
extern const std::array<QString, 21> CourseMarkNames;
// Index of a name in the list names, ignoring case; -1 when it is not one.
int CourseMarkIndex(const QString& name);
// A non-empty list name other than "-".
bool IsCourseMarkName(const QString& name);
// Items of the course-list combos ("BOAT" and "SHORE" in capitals).
QStringList CourseListItems();

// Today as "YYYY-MM-DD" (from the program's clock).
QString TodayAsYMD();
