#pragma once
// ACGFlights: the designer's flights grid. Its first row shows the start line (from, centre,
// to); rows 1..6 the flights' classes, each merged across the line or split in two halves for a
// split start line (a tap on the row's number splits or merges it). The start line and every
// flight of the race show, without scrolling: on the screen in rows a finger high, in the
// published picture in smaller ones.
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
    // Splits a merged row at its first comma, or merges a split row ("left,right").
    void ToggleSplit(int row);
    std::vector<TFlightGridRow> Rows() const;

Q_SIGNALS:
    // A flight row's number was tapped: the row is to be split or merged.
    void splitTapped(int row);
    // The officer changed a class (not the grid filling itself).
    void classesEdited();

private:
    bool filling_ = false;
    int flightsShown_ = CourseFlightCount;
};
