#pragma once
// The texts of a `courses` row: marks as name=X<left>Y<top>, gate lines as entries joined by "|",
// the flights as columns joined by "|" and "#". A stored row is read back whole and checked
// before anything of the designer changes, so a broken row is refused with a message and leaves
// the designer as it was.
#include "course/core/coursetypes.h"

#include <QPoint>
#include <QString>
#include <vector>

// "A=X184Y480"
QString MarkEntryText(const QString& name, const QPoint& p);
// The gate text of a gate line: from-entry|to-entry| (split-entry| for a split start line) and
// the after-mark (finish) or the list entry the THRU gate follows. Empty for a gate without marks.
QString GateText(const TGateMarkInfo& g);

// One row of the flights grid (column 1, column 3, whether the row is split).
struct TFlightGridRow {
    QString Left;
    QString Right;
    bool Split = false;
};
// Left# for a merged row, Left|Right# for a split one.
QString BuildFlightsText(const std::vector<TFlightGridRow>& rows);

struct TParsedMark {
    QString Name;   // list name
    QPoint Pos;
};
struct TParsedGate {
    bool Present = false;
    TParsedMark From, To;
    bool HasSplit = false;
    TParsedMark Split;
    QString After;
};
struct TParsedCourse {
    TParsedGate Start, Finish, Thru;
    std::vector<TParsedMark> Marks;
    bool IncludeMidPoints = false;
};

// "A=X184Y480": false with the reason when the name is not a mark or a coordinate is not a
// number inside the designer's area.
bool ParseMarkPos(const QString& text, TParsedMark& out, QString& error);
// The whole row; false with a message naming the broken text.
bool ParseCourseRow(const TCoursesTblRec& row, TParsedCourse& out, QString& error);
