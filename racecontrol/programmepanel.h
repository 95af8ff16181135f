#pragma once
#include "kestrelcore/programmegrid.h"

#include <QObject>

#include <array>

class QWidget;
class TDM1;
class TRace;
namespace platform {
class TStringGrid;
}

// The day's programme on the main window: the programme model and its grid ACGRaceInfo, one row
// per race, drawn again after every change of the model. The grid's taps, ticks and row changes
// go to the model; a row change the model allows is told (rowEntered).
class TProgrammePanel : public QObject {
    Q_OBJECT
public:
    // The model asks `questions`; the window places the grid (Grid()).
    TProgrammePanel(TDM1& dm1, TRace& race, TProgrammeGrid::Questions& questions);
    ~TProgrammePanel() override;
    TProgrammePanel(const TProgrammePanel&) = delete;
    TProgrammePanel& operator=(const TProgrammePanel&) = delete;

    TProgrammeGrid& Model() { return model_; }
    const TProgrammeGrid& Model() const { return model_; }
    // Draws the model on the grid.
    void Render();
    QWidget& Grid() const;
    // The grid takes the keyboard focus.
    void Focus();
    // The grid's column of a model column.
    int Column(TProgrammeGrid::Col col) const { return columns_[std::size_t(col)]; }

Q_SIGNALS:
    // The officer moved to `row` and the model allowed it.
    void rowEntered(int row);

private:
    void bindGrid();
    TProgrammeGrid model_;
    platform::TStringGrid* grid_ = nullptr;   // ACGRaceInfo
    std::array<int, TProgrammeGrid::ColCount> columns_{};
    bool rendering_ = false;
};
