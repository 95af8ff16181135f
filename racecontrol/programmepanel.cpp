/*
 * Builds the programme grid ACGRaceInfo for the day's model and keeps the two in step. The
 * constructor lays out the columns and maps each model column to its grid column. bindGrid sends
 * the grid's callbacks to the model, and Render redraws every row each time the model signals a
 * change.
 */
#include "racecontrol/programmepanel.h"

#include "platform/ui/buttons.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"


using namespace platform;

TProgrammePanel::TProgrammePanel(TDM1& dm1, TRace& race, TProgrammeGrid::Questions& questions)
    : model_(dm1, race, questions)
{
    const QStringList& names = TProgrammeGrid::ColumnNames();
    const QStringList& headers = TProgrammeGrid::ColumnHeaders();
    grid_ = new TStringGrid(nullptr, names.size(), 1);
    grid_->setObjectName(QStringLiteral("ACGRaceInfo"));
    grid_->SetFixedRows(1);
    grid_->SetDefaultRowHeight(MinTouchHeight);
    // One width per name in order; ColumnNames must have at most nine entries, or the loop reads
    // past this array.
    const int widths[] = {90, 80, 260, 90, 90, 170, 100, 170, 0};
    for (int c = 0; c < names.size(); ++c) {
        grid_->SetColumnName(c, names[c]);
        grid_->SetColumnHeader(c, headers[c]);
        grid_->SetColWidth(c, widths[c]);
    }
    // Columns are matched by name, so the grid's order may differ from the model's; Column() reads
    // this table.
    for (int c = 0; c < TProgrammeGrid::ColCount; ++c)
        columns_[std::size_t(c)] = grid_->ColumnByName(names[c]);
    grid_->AddCheckBoxColumn(Column(TProgrammeGrid::colNextRace));
    grid_->AddCheckBoxColumn(Column(TProgrammeGrid::colOpenSignIn));
    bindGrid();
    connect(&model_, &TProgrammeGrid::changed, this, &TProgrammePanel::Render);
}

// The grid's events call back into the panel: it goes with it.
TProgrammePanel::~TProgrammePanel() { delete grid_; }

// The grid's events go to the model (the grid's columns by name to the model's).
void TProgrammePanel::bindGrid()
{
    // Maps back from a grid column's name to the model's index; a name the model lacks gives -1,
    // which OnCanClickCell refuses before asking the model.
    auto colOf = [this](int gridCol) {
        return TProgrammeGrid::Col(TProgrammeGrid::ColumnNames().indexOf(grid_->ColumnName(gridCol)));
    };
    grid_->OnCanClickCell = [this, colOf](int row, int col) {
        return colOf(col) >= 0 && model_.CanClickCell(row, colOf(col));
    };
    grid_->OnCheckBoxClick = [this, colOf](int col, int row, bool state) {
        model_.CheckBoxClick(row, colOf(col), state, true);
        grid_->setFocus();
    };
    grid_->OnClickCell = [this, colOf](int row, int col) { model_.ClickCell(row, colOf(col)); };
    // While Render moves the current row, the move passes without asking the model or emitting
    // rowEntered, so drawing never looks like the officer moving.
    grid_->OnRowChanging = [this](int oldRow, int newRow) {
        if (rendering_)
            return true;
        const bool allowed = model_.RowChanging(oldRow, newRow);
        if (allowed)
            Q_EMIT rowEntered(newRow);
        return allowed;
    };
    grid_->OnGetCellColor = [this, colOf](int row, int col, TColor&, QFont&, TColor& fontColor) {
        // Row 0 is the fixed header row, so it keeps the grid's own colours.
        if (row >= 1)
            fontColor = model_.CellFontColor(row, colOf(col));
    };
}

QWidget& TProgrammePanel::Grid() const { return *grid_; }

void TProgrammePanel::Focus() { grid_->setFocus(); }

void TProgrammePanel::Render()
{
    if (rendering_)
        return;
    // A change signalled while drawing returns at once at the check above instead of drawing again
    // inside this pass.
    rendering_ = true;
    TStringGrid& g = *grid_;
    const int n = model_.RowCount();
    // One header row plus one per race; model rows count from 1 like the grid's, so 3 races give
    // grid rows 0 to 3 and r goes straight to Cells.
    g.SetRowCount(n + 1);
    for (int r = 1; r <= n; ++r) {
        const TProgrammeRow& row = model_.Cells(r);
        g.SetCell(Column(TProgrammeGrid::colDate), r, row.Date);
        g.SetCell(Column(TProgrammeGrid::colRace), r, row.Race);
        g.SetCell(Column(TProgrammeGrid::colEventName), r, row.EventName);
        g.SetCell(Column(TProgrammeGrid::colStartTime), r, row.StartTime);
        g.SetCheckBoxState(Column(TProgrammeGrid::colNextRace), r, row.NextRace);
        g.SetCell(Column(TProgrammeGrid::colRaceStatus), r, row.RaceStatus);
        g.SetCheckBoxState(Column(TProgrammeGrid::colOpenSignIn), r, row.OpenSignIn);
        g.SetCell(Column(TProgrammeGrid::colSignInStatus), r, row.SignInStatus);
        g.SetCell(Column(TProgrammeGrid::colControl), r, QString::number(row.Status));
        g.SetRowFontColor(r, row.FontColor);
        for (int c = 0; c < TProgrammeGrid::ColCount; ++c) {
            auto* item = g.item(r, c);
            if (item)
                item->setToolTip(model_.Hint(r, TProgrammeGrid::Col(c)));
        }
    }
    if (auto* head = g.item(0, 0))
        head->setToolTip(model_.Hint(0, TProgrammeGrid::colDate));
    // Moves only when the model's row is valid and differs, keeping the current column, or column
    // 0 when none is current.
    if (model_.ValidRow(model_.Row()) && g.currentRow() != model_.Row())
        g.setCurrentCell(model_.Row(), std::max(0, g.currentColumn()));
    FitGridHeight(g);
    g.viewport()->update();
    rendering_ = false;
}
