#pragma once
// ACGFlights: the designer's flights grid. Its first row shows the start line (from, centre,
// to); under it the flights' classes, each merged across the line or split in two halves for a
// split start line (a tap on the flight's number splits or merges it). Flights 1..3 lie in
// rows 1..3, flights 4..6 beside them in a second block of columns, shown once the race has more
// than three: the start line and every flight show without scrolling, on the screen in rows a
// finger high, in the published picture in smaller ones.
#include "course/core/courserow.h"
#include "course/core/coursetypes.h"

#include <QSize>
#include <QTableWidget>
#include <vector>

class TFlightsGrid : public QTableWidget {
    Q_OBJECT
public:
    // The start marks and the classes in bold letters `classPixels` high, "Start:" and the
    // flights' numbers in letters `captionPixels` high.
    TFlightsGrid(int classPixels, int captionPixels, QWidget* parent);

    // Rows a finger high (on the screen) or the picture's smaller ones, for the start line and the
    // race's flights; the grid's size afterwards.
    QSize SizeFor(bool forPicture);
    // The start line in the first row; a split line's centre mark between the halves, its divider
    // (and the flight rows') in `divider`.
    void ShowStart(const TGateMarkInfo& start, const QColor& divider);
    // The flights handed over, each merged across the line; the rows up to the race's last flight
    // are shown (all of them when none was handed over). Size the grid again afterwards.
    void ShowFlights(const TFlightInfoRec& flights);
    // Splits a merged flight at its first comma, or merges a split one ("left,right").
    void ToggleSplit(int flight);
    // Where flight 1..6 lies: its row, and the column of its part (0 number, 1 left or merged,
    // 2 divider, 3 right).
    static int RowOf(int flight);
    static int ColumnOf(int flight, int part);
    std::vector<TFlightGridRow> Rows() const;

Q_SIGNALS:
    // A flight's number was tapped: the flight is to be split or merged.
    void splitTapped(int flight);
    // The officer changed a class (not the grid filling itself).
    void classesEdited();

private:
    void layOutColumns();

    bool filling_ = false;
    bool centre_ = false;   // the start line has a centre mark
    int flightsShown_ = CourseFlightCount;
};
