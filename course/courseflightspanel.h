#pragma once
// pnlFlights: the race's flights at the top left of the designer, in the flights grid (the start
// line above the flights' classes), with Flight Info OK below it (green once checked, red until
// then), right of the mark park and clear of the lake's marks. Rows are a finger high on the
// screen; in the published picture they are the smaller ones and the button is left out.
#include "course/courseflightsgrid.h"

#include <QWidget>

class QPushButton;

class TFlightsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFlightsPanel(QWidget* surface);

    void ShowStart(const TGateMarkInfo& start, const QColor& divider);
    void ShowFlights(const TFlightInfoRec& flights);
    void ToggleSplit(int flight);
    std::vector<TFlightGridRow> Rows() const { return ACGFlights->Rows(); }
    // Flight Info OK green (checked) or red (to be checked).
    void ShowChecked(bool checked);
    // The first flight's class in hand, typed into on the keys.
    void EditFirstClass();
    // No button and no selection in the picture, and the picture's rows; and back.
    void ShowForPicture();
    void ShowForDesigning();

Q_SIGNALS:
    void splitTapped(int flight);
    void classesEdited();
    void okTapped();

private:
    void fit(bool forPicture);

    TFlightsGrid* ACGFlights = nullptr;
    QPushButton* btnFlightInfoOK = nullptr;
};
