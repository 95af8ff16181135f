/*
 * Wraps the flights grid in the designer's panel and places its Flight Info OK button, which is a
 * child of the design surface rather than of the panel, below the panel. The grid's signals are
 * passed on unchanged. Each change of the row count, and each switch between picture and
 * designing, refits the panel to the grid and moves the button after it.
 */
#include "course/courseflightspanel.h"

#include "course/designercontrols.h"

#include <QPushButton>

TFlightsPanel::TFlightsPanel(QWidget* surface) : QWidget(surface)
{
    designer::DressPanel(this, "pnlFlights", {2, 2, 409, 26 * 7 + 4}, QColor(0xe8, 0xe8, 0xe8));
    ACGFlights = new TFlightsGrid(designer::ReadablePixels, designer::CaptionPixels, this);
    btnFlightInfoOK = designer::Button(QStringLiteral("Flight Info OK"), "btnFlightInfoOK", surface,
                                       {295, 190, 120, designer::TouchHeight});
    connect(ACGFlights, &TFlightsGrid::splitTapped, this, &TFlightsPanel::splitTapped);
    connect(ACGFlights, &TFlightsGrid::classesEdited, this, &TFlightsPanel::classesEdited);
    connect(btnFlightInfoOK, &QPushButton::clicked, this, &TFlightsPanel::okTapped);
    fit(false);
}

// The grid sits at (2,2) inside the panel, so the panel is 4 wider and taller than the grid,
// leaving that margin on every side. The button's place follows the panel's new bottom, so it has
// to be moved after the resize.
void TFlightsPanel::fit(bool forPicture)
{
    const QSize grid = ACGFlights->SizeFor(forPicture);
    resize(grid.width() + 4, grid.height() + 4);
    // Its button below it, right of the mark park, clear of the lake's marks.
    btnFlightInfoOK->move(MarkParkLeft + MarkParkWidth + 6, geometry().bottom() + 5);
}

void TFlightsPanel::ShowStart(const TGateMarkInfo& start, const QColor& divider) { ACGFlights->ShowStart(start, divider); }

void TFlightsPanel::ShowFlights(const TFlightInfoRec& flights)
{
    ACGFlights->ShowFlights(flights);
    // The number of flights shown may have changed, so the rows and the second block of columns
    // are sized again.
    fit(false);
}

void TFlightsPanel::ToggleSplit(int flight) { ACGFlights->ToggleSplit(flight); }

void TFlightsPanel::ShowChecked(bool checked)
{
    btnFlightInfoOK->setStyleSheet(checked ? QStringLiteral("background: #33FF66;") : QStringLiteral("background: #FF6666;"));
}

void TFlightsPanel::EditFirstClass()
{
    ACGFlights->setCurrentCell(1, 1);
    ACGFlights->setFocus();
    ACGFlights->editItem(ACGFlights->item(1, 1));   // typed into on the keys
}

void TFlightsPanel::ShowForPicture()
{
    btnFlightInfoOK->hide();
    ACGFlights->clearSelection();
    // With no current item, no cell is drawn highlighted in the captured picture.
    ACGFlights->setCurrentItem(nullptr);
    fit(true);
}

void TFlightsPanel::ShowForDesigning()
{
    btnFlightInfoOK->show();
    fit(false);
}
