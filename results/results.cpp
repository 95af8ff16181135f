/*
 * The results window of a race: a grid of boats over a sorting and sail-number-filtering proxy of
 * the session's row model, with a sail-number search box, a keypad, flight clocks, start times,
 * code buttons and a bottom bar around it. Taps, keys and cell edits become calls on
 * TResultsSession, always with source-model row numbers (SelectedRow and ShownRow map them back
 * through proxy_), and the session's signals, connected in followSession, bring the panels and the
 * grid up to date afterwards. The constructor builds the session, model and proxy before any
 * control, and buildControls must build the keypad panel before the grid, whose delegate takes the
 * keypad panel's editor keys. FormActivate prepares the controls for each opening by race type and
 * status, and closing goes through closeWith, FormCloseQuery and FormClose, which hand on
 * fMyModalResult.
 */
#include "results/results.h"

#include "kestrelcore/dm1.h"
#include "kestrelcore/race.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/htmlabel.h"
#include "results/core/dm4.h"
#include "results/raceendcountdown.h"
#include "results/cellkeys.h"
#include "results/finishdisplaypanel.h"
#include "results/flightclocks.h"
#include "results/flightstarts.h"
#include "results/keypadpanel.h"
#include "results/positioncodes.h"
#include "results/resultsbottombar.h"
#include "results/resultscontrols.h"
#include "results/resultsdialogs.h"
#include "platform/os/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keypad.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/msglink.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace results;
using platform::TColor;

namespace {

// The masks of the time cells: lap times, and the finish shown (hours may be typed as 1 digit).
const QString kLapMask = QStringLiteral("!99:00:00;1;_");
const QString kFinishMask = QStringLiteral("!90:00:00;1;_");

// The captions of the Lap and Finish buttons in the cells, large enough to read in sunlight.
constexpr int kCellCaptionPx = 16;
// The helm column never gets narrower than this to make room for the finish time of day.
constexpr int kMinHelmWidth = 120;

// The width a column is drawn with: its normal width, except the Lap and Finish buttons (room
// for their large captions and no more) and the columns whose headers take two lines.
int gridColumnWidth(int col)
{
    // Only these six columns differ from the Columns() table; for example cLapTime gets 68 px
    // whatever the table says, and cFinishDisplay and cFinishTime get 80. Any other col indexes
    // Columns() directly, so callers must pass 0..ColCount-1, as the loop in buildGrid does.
    switch (col) {
    case cLapBtn:
    case cFinishBtn:
    case cPosition:
        return 72;
    case cFinishDisplay:
    case cFinishTime:
        return 80;
    case cLapTime:
        return 68;   // "00:12:34" and its header whole; beside the categories Finish ToD stays in view
    default:
        return Columns()[std::size_t(col)].width;
    }
}

// Draws the Lap and Finish buttons in their cells and gives the time cells their masked editors;
// an entry the window refuses keeps the editor open.
class TResultsDelegate : public QStyledItemDelegate {
public:
    // `keys` opens over `keypad` while a cell is edited.
    TResultsDelegate(TResults& form, QTableView& grid, results::TCellKeys& keys, platform::TTouchKeypad& keypad)
        : QStyledItemDelegate(&form), form_(form), grid_(grid), keys_(keys), keypad_(keypad)
    {
    }

    // Only the Lap and Finish button columns are drawn here; every other column is left to the
    // standard delegate, including its selection colours.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = index.column();
        if (col != cLapBtn && col != cFinishBtn) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The painter's state is saved and restored so that the 16 px font and the pen set below
        // do not carry into the next cell painted with the same painter.
        p->save();
        // The row's background brush from the model is laid down first, under either the caption
        // or the drawn button; a cell with no brush in that role gets Qt's default brush, which
        // paints nothing.
        p->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        QFont caption = option.font;
        caption.setPixelSize(kCellCaptionPx);
        p->setFont(caption);
        // The index is a proxy index, while ButtonsLocked takes a model row, so it is mapped back
        // first; a row that cannot be mapped (-1) is drawn as locked.
        const int row = form_.View()->mapToSource(index).row();
        const bool enabled = row >= 0 && !form_.Model()->ButtonsLocked(row);
        if (!enabled) {
            // A locked button: its caption only, in the row's text colour, so that the race
            // officer sees it cannot be pressed and can still read it.
            p->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
            p->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        } else {
            // An unlocked button is drawn by the current style as a raised push button inset by 1
            // px, so the buttons of neighbouring rows do not touch; its font metrics come from the
            // 16 px caption font so the style lays the text out at that size.
            QStyleOptionButton b;
            b.rect = option.rect.adjusted(1, 1, -1, -1);
            b.text = index.data(Qt::DisplayRole).toString();
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            b.palette = option.palette;
            b.fontMetrics = QFontMetrics(caption);
            QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
        }
        p->restore();
    }

    // The category columns get a drop-down of the session's values for that column; the range test
    // needs cCat4 to come before cCat1 in the column order, as the loops in buildGrid also assume.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int col = index.column();
        if (col >= cCat4 && col <= cCat1) {
            auto* c = new QComboBox(parent);
            c->addItems(form_.Session().CatValues(col));
            platform::SetTouchRows(*c);   // the values a finger picks
            return c;
        }
        QLineEdit* e = nullptr;
        // The lap-time and finish-display columns get a masked editor with the mask for that
        // column; every other editable column gets a plain line edit.
        if (col == cLapTime || col == cFinishDisplay) {
            auto* m = new platform::TMaskEdit(parent);
            m->SetEditMask(col == cLapTime ? kLapMask : kFinishMask);
            e = m;
        } else {
            e = new QLineEdit(parent);
        }
        // times and positions are digits: the number pad comes up in the sail-number keypad's place
        keys_.Open(e, &keypad_);
        return e;
    }

    // The mask editor is tested before QLineEdit because it is stored as a QLineEdit in
    // createEditor, so a QLineEdit test first would match it too and skip SetText.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* m = qobject_cast<platform::TMaskEdit*>(editor))
            m->SetText(text);
        else if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(text);
        else if (auto* c = qobject_cast<QComboBox*>(editor))
            c->setCurrentIndex(std::max(0, c->findText(text)));
    }

    // An editor closed by leaving the cell: its entry is checked and taken like Enter; a refused
    // entry is dropped (the cell keeps what it held) with the message beside the cell.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The result of commit is dropped here: the view has already decided to close the editor,
        // so a refused entry only leaves the cell as it was with the message beside it.
        commit(editor, index);
    }

protected:
    // Return, Enter and Tab are taken before the editor sees them, so the entry is checked by the
    // window before the editor closes.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab) {
                // The check uses the grid's current index, which is the cell being edited while an
                // editor is open.
                if (!commit(editor, grid_.currentIndex()))
                    return true;   // refused: the editor stays open with the message beside it
                // The editor is closed with NoHint so the view does not move by itself;
                // DoResultsKey then moves one row down (to the first row after the last) and puts
                // the focus back in the search box.
                Q_EMIT const_cast<TResultsDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
                form_.DoResultsKey(vk::Down);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // busy_ makes a commit that starts while another is still running return true without writing,
    // so one entry is never taken twice; an invalid index also returns true, so Enter still closes
    // the editor.
    bool commit(QWidget* editor, const QModelIndex& index) const
    {
        if (busy_ || !index.isValid())
            return true;
        busy_ = true;
        const int row = form_.View()->mapToSource(index).row();
        bool ok = true;
        // ok starts true, so if Dispatch does not run the lambda the entry counts as taken and the
        // editor closes; the edit goes through ACGResultsEditCell with the source row.
        platform::Dispatch(editor, [&] { ok = form_.ACGResultsEditCell(index.column(), row, editorText(editor)); });
        busy_ = false;
        return ok;
    }

    // Again the mask editor must be tested before QLineEdit; its EditText is read rather than
    // text(), and an editor of any other kind yields an empty string.
    static QString editorText(QWidget* editor)
    {
        if (auto* m = qobject_cast<platform::TMaskEdit*>(editor))
            return m->EditText();
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            return e->text();
        if (auto* c = qobject_cast<QComboBox*>(editor))
            return c->currentText();
        return {};
    }
    TResults& form_;
    QTableView& grid_;
    results::TCellKeys& keys_;
    platform::TTouchKeypad& keypad_;
    // Mutable because commit is const, being called from the const setModelData.
    mutable bool busy_ = false;
};

} // namespace

// =============================================================================================
// The grid view
// =============================================================================================

TResultsGrid::TResultsGrid(TResults& form, QWidget* parent) : QTableView(parent), form_(form)
{
    // The grid keeps the object name of its designer name, like the window's other controls.
    setObjectName(QStringLiteral("ACGResults"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The vertical scroll bar is always shown, so the viewport width that fitHelmColumn measures
    // does not change as rows are filtered in or out.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // AnyKeyPressed lets a key typed on an editable cell open its editor; keyPressEvent first
    // takes digits away for the search outside the position and finish columns.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    // Rows are a fixed 48 px; DoResultsKey's page size and fCellBtnDims are both worked out from
    // this default size.
    verticalHeader()->setDefaultSectionSize(48);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setFixedHeight(35);
    horizontalHeader()->setSectionsClickable(true);
    // Long headers take two lines rather than width.
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    // This turns off wrapping in the cells only; the header keeps its two-line wrapping from the
    // alignment flag set above.
    setWordWrap(false);
    // A custom policy makes the grid emit customContextMenuRequested, which buildMenus connects to
    // the users' menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setStyleSheet(QStringLiteral("QTableView { selection-background-color: #002B80; selection-color: #FFFFFF; }"));
}

// setText, not insert, replaces the whole search text with the digit, so each digit typed on the
// grid starts the sail number afresh.
void TResultsGrid::keyPressEvent(QKeyEvent* e)
{
    // A digit typed on the grid outside the position and finish columns starts a new search.
    if (state() != QAbstractItemView::EditingState && e->text().size() == 1 && e->text()[0].isDigit()) {
        const int col = currentIndex().column();
        // In the position and finish columns the digit goes on to the view instead, where the
        // AnyKeyPressed trigger opens the cell's editor with it.
        if (col != cPosition && col != cFinishTime && col != cFinishDisplay) {
            form_.edSailSeek->setFocus();
            form_.edSailSeek->setText(e->text());
            e->accept();
            return;
        }
    }
    // The indicator is refreshed after the view's own handling because that key may have opened or
    // closed an editor.
    QTableView::keyPressEvent(e);
    form_.updateEditingIndicator();
}

// The horizontal offset from before the scroll is handed to the fixed-column helper, which is
// absent until buildGrid creates it.
void TResultsGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int offset = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (Fixed)
        Fixed->AfterScrollTo(index, offset);
}

// A right press first makes the pressed cell current, so the context menu's actions, which use
// SelectedRow, act on the row under the finger.
void TResultsGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid() && e->button() == Qt::RightButton) {
        // A right click selects the cell's row and column first.
        setCurrentIndex(index);
    }
    // The view handles the press first, so the selection already holds the pressed row when the
    // cell click is checked.
    QTableView::mousePressEvent(e);
    // Only a left press on a cell goes on to the click logic.
    if (!index.isValid() || e->button() != Qt::LeftButton)
        return;
    const int row = form_.View()->mapToSource(index).row();
    platform::Dispatch(this, [&] {
        // ClickCell may refuse the tap; the button action also needs the same unlocked test that
        // paint uses, so a button drawn without its frame never acts.
        if (!form_.ACGResultsClickCell(index.column(), row))
            return;
        if ((index.column() == cLapBtn || index.column() == cFinishBtn) && !form_.Model()->ButtonsLocked(row))
            form_.ACGResultsButtonClick(index.column(), row);
    });
    form_.updateEditingIndicator();
}

// The helm column's room depends on the viewport width, so it is fitted again after every resize.
void TResultsGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    form_.fitHelmColumn();
}

// The view's own startDrag is not used, so only the current row's helm cell goes into the drag,
// which is what dropEvent checks.
void TResultsGrid::startDrag(Qt::DropActions)
{
    // The selected row is dragged (its helm cell names it); the drop moves it, nothing is
    // removed here.
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    // The proxy's mimeData maps the index to the source model, so the row encoded is a source row.
    QMimeData* data = model()->mimeData({model()->index(cur.row(), cHelmName)});
    if (!data)
        return;
    // The drag image is the whole row, across the full viewport width, not only the helm cell.
    QRect rowRect = visualRect(cur);
    rowRect.setLeft(0);
    rowRect.setRight(viewport()->width() - 1);
    auto* drag = new QDrag(this);   // Qt deletes it when the drag is over
    drag->setMimeData(data);
    drag->setPixmap(viewport()->grab(rowRect));
    // The hot spot is the cursor's place inside the row, so the image stays under the finger at
    // the point where it was picked up.
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rowRect.topLeft());
    // exec blocks until the drop or cancel; it reports MoveAction only when dropEvent accepted the
    // drop, which happens only after MoveRowTo succeeded, and rowDragEnded runs in every case so
    // polling paused by rowDragStarted is restarted.
    form_.rowDragStarted();
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    form_.rowDragEnded(done == Qt::MoveAction);
}

// The format tested is the model's first MIME type, the same one dropEvent reads.
void TResultsGrid::dragMoveEvent(QDragMoveEvent* e)
{
    QTableView::dragMoveEvent(e);   // scrolling at the edges and the drop line
    // A row of this grid may be dropped anywhere over the rows (the drop puts it before or after
    // the row under the finger), not only on the thin line between two rows: the view alone
    // refuses the middle of a row, and a drag released there moved nothing.
    if (form_.Model()->RowMoving && e->mimeData() && e->mimeData()->hasFormat(model()->mimeTypes().value(0))) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
}

// The event is ignored first so that every early return leaves the drop refused and exec in
// startDrag sees no move.
void TResultsGrid::dropEvent(QDropEvent* e)
{
    // Only a row of this grid, named as it was when the drag began; dropped on the upper half of
    // a row it goes before it, on the lower half after it, below the rows after the last.
    e->ignore();
    // The view's own dropEvent is never called, so its drag state is ended here: auto-scrolling
    // stopped, state reset and the viewport repainted to clear the drop indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    // A refusal is passed to dropRefused with its text; the notice the officer sees comes from
    // rowDragEnded when the drag is over.
    if (!form_.Model()->RowMoving || !e->mimeData()) {
        form_.dropRefused(QStringLiteral("Row not moved: \"Enable Drag n Drop\" is not ticked"));
        return;
    }
    // The data is read back as a row, a column and a map of roles to values, in that order; a
    // stream error or anything else unexpected refuses the move.
    const QString format = model()->mimeTypes().value(0);
    QByteArray encoded = e->mimeData()->data(format);
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    int row = -1, col = -1;
    QMap<int, QVariant> values;
    stream >> row >> col >> values;
    // The source row and helm text from the drag must still match the model: if the rows were
    // replaced while dragging, the same row number may now hold another boat, and the move is
    // refused.
    if (stream.status() != QDataStream::Ok || col != cHelmName || row < 0 || row >= form_.Model()->RowCount() ||
        values.value(Qt::DisplayRole).toString() != form_.Model()->Cell(cHelmName, row)) {
        form_.dropRefused(QStringLiteral("Row not moved: the rows were read again while it was dragged - drag it again"));
        return;
    }
    // The target is counted in shown rows: on the upper half of shown row 3 the row goes before 3,
    // on the lower half before 4, and below all rows (no index) before ShownRows, which means
    // after the last.
    const QPoint at = e->position().toPoint();
    const QModelIndex target = indexAt(at);
    int before = form_.ShownRows();
    if (target.isValid())
        before = at.y() < visualRect(target).center().y() ? target.row() : target.row() + 1;
    // The drop is accepted with MoveAction only when MoveRowTo takes it.
    platform::Dispatch(this, [&] {
        if (form_.MoveRowTo(row, before)) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        }
    });
}

// =============================================================================================
// Creation
// =============================================================================================

namespace {

// The modules are listed in the order TSessionModules takes them.
results::TSessionModules sessionModules(TDM1& dm, TRace& race)
{
    return {dm.Settings, dm.DBConnections, dm.RaceModel, dm.RaceClock, race.Sounds,
            dm.RaceRecords, dm.Programme, dm.ScoreSheet, race.RaceState};
}

} // namespace

// Members are built in declaration order: session_ is given *program_, so program_ must be
// declared before it, and model_ wraps the rows that session_ owns.
TResults::TResults(TDM1& dm, TRace& race, TDM4& dm4, std::unique_ptr<ResultsProgramPort> program, QWidget* parent)
    : platform::TForm(parent), dm_(dm), race_(race), dm4_(dm4), program_(std::move(program)),
      session_(sessionModules(dm, race), dm4, *program_, *this),
      model_(session_.Rows())
{
    setObjectName(QStringLiteral("Results"));
    SetCaption(QStringLiteral("Results"));
    // With CustomizeWindowHint only the title hint is asked for, so no minimise, maximise or close
    // buttons are requested; changeEvent also undoes minimising.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // As wide as it may be (Finish ToD stays in view beside two categories), and with the window
    // manager's frame within a 1280x720 screen.
    resize(1278, 695);
    setMinimumSize(1020, 695);
    setMaximumSize(1278, 800);
    KeyPreview = true;

    // The proxy sits between the session's model and the grid; it does the sail filter and the
    // sorting.
    proxy_ = new TResultsProxy(session_, this);
    proxy_->setSourceModel(&model_);
    // The model's edit hooks lead back to the window, so an edit made through the model passes the
    // session's checks and shows its message beside the cell.
    model_.CanEdit = [this](int col, int row) { return ACGResultsCanEditCell(col, row); };
    model_.CommitEdit = [this](int col, int row, const QString& text) { return ACGResultsEditCell(col, row, text); };
    // The session's signals are connected before the controls exist; their handlers use the
    // panels, so the session must not emit them before buildControls has run.
    followSession();

    buildControls();
    buildMenus();
    // The flight clocks take the settings' colours; FormActivate sets them again on each opening.
    PnlFlights->SetColours(dm_.Settings.FlightColours);
    DisablePopUpAdvanceRaceTime();
}

TResults::~TResults() = default;

void TResults::buildControls()
{
    // Top panel, start times, then keypad | grid | buttons, then the bottom bar; the middle row
    // takes all spare height and the grid all spare width.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    outer->addWidget(buildTopPanel());
    PnlFStartTimes = new TFlightStarts(this);
    outer->addWidget(PnlFStartTimes);
    // The keypad | the grid | the race's buttons and the codes.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(buildKeypadPanel());
    middle->addWidget(buildGrid(), 1);
    middle->addWidget(buildButtonsPanel());
    outer->addLayout(middle, 1);
    outer->addWidget(buildBottomPanel());
}

// The race's name, the search box, the flight clocks and the finish display.
platform::TPanel* TResults::buildTopPanel()
{
    // The label is plain text and wraps, so a long event name grows down rather than pushing the
    // search box away.
    PnlTop = NamedPanel("PnlTop", this);
    auto* top = new QHBoxLayout(PnlTop);
    top->setContentsMargins(4, 2, 4, 2);
    lblRaceName = NamedLabel(QStringLiteral("Current Race is:"), "lblRaceName", PnlTop);
    lblRaceName->setTextFormat(Qt::PlainText);   // the event's name as it stands
    lblRaceName->setMinimumWidth(180);
    lblRaceName->setWordWrap(true);
    top->addWidget(lblRaceName);
    top->addWidget(NamedLabel(QStringLiteral("Find:"), "lblFind", PnlTop));
    edSailSeek = new QLineEdit(PnlTop);
    edSailSeek->setObjectName(QStringLiteral("edSailSeek"));
    edSailSeek->setPlaceholderText(QStringLiteral("Find Sail No."));
    edSailSeek->setMinimumHeight(44);
    edSailSeek->setFixedWidth(130);
    QFont big = edSailSeek->font();
    big.setPointSize(16);
    big.setBold(true);
    edSailSeek->setFont(big);
    // The window filters the box's keys (eventFilter): '-' deletes, and other printable non-digits
    // act as window keys.
    edSailSeek->installEventFilter(this);
    // Every change to the text, including setText from the grid and clear on another race, filters
    // the grid again.
    connect(edSailSeek, &QLineEdit::textChanged, this, [this] { platform::Dispatch(this, [this] { edSailSeekChange(); }); });
    top->addWidget(edSailSeek);

    PnlFlights = new TFlightClocks(PnlTop);
    top->addWidget(PnlFlights, 1);
    top->addWidget(buildFinishDisplayPanel());
    return PnlTop;
}

// Close SignOn, the finish display chosen, Set Times: shown once a flight has started.
platform::TPanel* TResults::buildFinishDisplayPanel()
{
    // The finish display panel sits inside PnlTop and is shown or hidden apart from it
    // (Results_SetRaceType, ShowFinishPanels).
    PnlTopFinishOnly = new TFinishDisplayPanel(PnlTop);
    TFinishDisplayPanel* finish = PnlTopFinishOnly;
    connect(finish, &TFinishDisplayPanel::closeSignOnPressed, this, &TResults::ASTBtnCloseSignOnClick);
    // Switching to elapsed only updates the grid when the display was not already elapsed; the
    // focus always returns to the search box.
    connect(finish, &TFinishDisplayPanel::elapsedClicked, this, [this] {
        platform::Dispatch(this, [this] {
            if (!FinishDisplayIsElapsed()) {
                SetFinishDisplayElapsed();
                session_.UpdateGridFinishDisplay();
            }
            edSailSeek->setFocus();
        });
    });
    connect(finish, &TFinishDisplayPanel::timeOfDayClicked, this, [this] {
        platform::Dispatch(this, [this] {
            if (FinishDisplayIsElapsed()) {
                // Time-of-day finishes need flight start times; without them the message is shown
                // and elapsed is set again so the panel shows elapsed as chosen.
                if (TRaceClock::HasFlightTimes(race())) {
                    SetFinishDisplayToD();
                    session_.UpdateGridFinishDisplay();
                } else {
                    platform::ShowMessage(
                        QStringLiteral("To use Time-Of-Day Finish Times you must first set the Flight Start Times!"));
                    SetFinishDisplayElapsed();
                }
            }
            edSailSeek->setFocus();
        });
    });
    connect(finish, &TFinishDisplayPanel::setTimesPressed, this, &TResults::actnSetFleetStartTimesExecute);
    return PnlTopFinishOnly;
}

// The counts, the search keypad (with the cell editor's pad over it) and Refresh.
platform::TPanel* TResults::buildKeypadPanel()
{
    // The keypad panel's digits and keys come in through KeypadKey; Refresh reloads the rows.
    PnlLeft = new TKeypadPanel(this);
    connect(PnlLeft, &TKeypadPanel::keyPressed, this, &TResults::KeypadKey);
    connect(PnlLeft, &TKeypadPanel::refreshPressed, this, &TResults::actnLoadScoreSheetExecute);
    return PnlLeft;
}

TResultsGrid* TResults::buildGrid()
{
    ACGResults = new TResultsGrid(*this, this);
    ACGResults->setModel(proxy_);
    // The delegate uses the keypad panel's cell keys and keypad, so PnlLeft must already be built.
    ACGResults->setItemDelegate(new TResultsDelegate(*this, *ACGResults, PnlLeft->CellKeys(), PnlLeft->Keypad()));
    // Widths come from gridColumnWidth, then the category columns start hidden until
    // ShowCatColumns.
    for (int c = 0; c < ColCount; ++c)
        ACGResults->setColumnWidth(c, gridColumnWidth(c));
    for (int c = cCat4; c <= cCat1; ++c)
        ACGResults->setColumnHidden(c, true);
    // The class column stays in view on the left, with the category columns not in use. The
    // columns from crew name on are not kept on the right: together they are wider than the
    // grid, and they are only looked at (never edited), so they scroll into view when wanted.
    platform::SetTouchScrollBars(*ACGResults);
    // The fixed-column helper is made after the model is set; TResultsGrid::scrollTo skips it
    // while it is null.
    ACGResults->Fixed = new platform::TFixedColumns(*ACGResults);
    ACGResults->Fixed->SetLeft(FixedLeftColumns);
    // A header click sorts through SortByColumn, which ignores columns outside
    // cClass..cFinishTime.
    connect(ACGResults->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int col) { platform::Dispatch(this, [&] { SortByColumn(col); }); });
    // The selection model only exists once setModel has run, which is why this connection comes
    // after it.
    connect(ACGResults->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { platform::Dispatch(this, [this] { rowChanged(); }); });
    return ACGResults;
}

// The race type, sounds, codes and entry changes.
platform::TPanel* TResults::buildButtonsPanel()
{
    // The panel's width is fixed so the grid takes the rest of the row.
    PnlBtns = NamedPanel("PnlBtns", this);
    PnlBtns->setFixedWidth(206);
    auto* right = new QVBoxLayout(PnlBtns);
    right->setContentsMargins(3, 3, 3, 3);
    // Tight: everything here must fit the window's normal height with the start times shown.
    right->setSpacing(3);
    lblRaceTypePrompt = NamedLabel(QStringLiteral("THIS RACE IS:"), "lblRaceTypePrompt", PnlBtns);
    lblRaceType = NamedLabel(QString(), "lblRaceType", PnlBtns);
    QFont rt = lblRaceType->font();
    rt.setPointSize(16);
    rt.setBold(true);
    lblRaceType->setFont(rt);
    auto* raceType = new QHBoxLayout;
    raceType->addWidget(lblRaceTypePrompt);
    raceType->addWidget(lblRaceType, 1);
    right->addLayout(raceType);
    // Created as a toggle, so Down() read in the handler is the state after the click.
    btnWantFinishSounds = TouchButton(QStringLiteral("Sounds"), "btnWantFinishSounds", PnlBtns, true);
    btnWantFinishSounds->OnClick = [this](QObject*) {
        const bool on = btnWantFinishSounds->Down();
        race_.Sounds.SetWantFinishSounds(on);
        LogMsg(QStringLiteral("** User clicked WantFinishSounds button. Now set = ") +
                   (on ? QStringLiteral("True") : QStringLiteral("False")),
               2);
    };
    right->addWidget(btnWantFinishSounds);
    // The manual klaxon and bell sound once each through the session.
    btnResultKlaxon = TouchButton(QStringLiteral("(Manual Klaxon)"), "btnResultKlaxon", PnlBtns);
    btnResultKlaxon->OnClick = [this](QObject*) {
        session_.SoundKlaxon(1);
        LogMsg(QStringLiteral(">>> User clicked Results Manual Klaxon "), 3);
    };
    right->addWidget(btnResultKlaxon);
    BtnResultBell = TouchButton(QStringLiteral("(Manual Bell)"), "BtnResultBell", PnlBtns);
    BtnResultBell->OnClick = [this](QObject*) {
        session_.SoundBell(1);
        LogMsg(QStringLiteral(">>> User clicked Results Manual Bell clicked"), 3);
    };
    right->addWidget(BtnResultBell);
    // The code buttons send their code to btn3StateClick, which applies it to the selected row.
    PnlSailorStates = new TPositionCodes(PnlBtns);
    connect(PnlSailorStates, &TPositionCodes::codePressed, this, &TResults::btn3StateClick);
    right->addWidget(PnlSailorStates);
    PnlChanges = NamedPanel("PnlChanges", PnlBtns);
    auto* ch = new QVBoxLayout(PnlChanges);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->setSpacing(3);
    btnAddBoat = TouchButton(QStringLiteral("Add New Boat"), "btnAddBoat", PnlChanges);
    btnDeleteBoat = TouchButton(QStringLiteral("Delete Boat"), "btnDeleteBoat", PnlChanges);
    btnAddBoat->setToolTip(QStringLiteral("Manually add a new boat"));
    btnDeleteBoat->setToolTip(QStringLiteral("DELETE the current boat (row=yellow) from this race."));
    btnAddBoat->OnClick = [this](QObject*) { btnAddNewBoatClick(); };
    btnDeleteBoat->OnClick = [this](QObject*) { btnEditOrDeleteClick(); };
    ch->addWidget(btnAddBoat);
    ch->addWidget(btnDeleteBoat);
    right->addWidget(PnlChanges);
    btnPrint = TouchButton(QStringLiteral("Print Results"), "btnPrint", PnlBtns);
    btnPrint->OnClick = [this](QObject*) { BtnPrintGridClick(); };
    // Hidden here; FormActivate shows it when ShowPrintSaveButtons is set.
    btnPrint->setVisible(false);
    right->addWidget(btnPrint);
    right->addStretch(1);
    PnlBtns->setContextMenuPolicy(Qt::CustomContextMenu);
    return PnlBtns;
}

// Help, Shorten Course, Abandon, scoring, the status texts and the ways out.
platform::TPanel* TResults::buildBottomPanel()
{
    // The bottom bar's buttons are all turned into window actions here.
    PnlBottom = new TResultsBottomBar(this);
    connect(PnlBottom, &TResultsBottomBar::helpPressed, this, [this] { Q_EMIT helpRequested(25); });
    // A manual press clears PursuitStart; the button is then set from IsShortenCourse after
    // ShortenCourse ran, so it shows the state the race took, which may differ from `down`.
    connect(PnlBottom, &TResultsBottomBar::shortenCoursePressed, this, [this](bool down) {
        dm_.RaceModel.PursuitStart = false;
        race_.RaceState.ShortenCourse(down);
        LogMsg(dm_.RaceModel.IsShortenCourse ? QStringLiteral(">>> User set Results \"Shorten Course\" btn - ON")
                                             : QStringLiteral(">>> User set Results \"Shorten Course\" btn - OFF"),
               3);
        PnlBottom->SetShortenCourseDown(dm_.RaceModel.IsShortenCourse);
    });
    // Only when ConfirmAbandon agrees is abandonPressed emitted and the window closed with
    // rwAbandoned.
    connect(PnlBottom, &TResultsBottomBar::abandonPressed, this, [this] {
        LogMsg(QStringLiteral(">>> User clicked Results \"Abandon\" btn"), 3);
        // One tap never ends a running race: the officer is asked first, as everywhere else.
        if (!program_->ConfirmAbandon())
            return;
        Q_EMIT abandonPressed();
        closeWith(rwAbandoned);
    });
    connect(PnlBottom, &TResultsBottomBar::scorePressed, this, &TResults::btnScoreRacesClick);
    connect(PnlBottom, &TResultsBottomBar::categoriesClicked, this, [this](bool on) {
        if (on)
            ShowCatColumns();
        else
            HideCatColumns();
        edSailSeek->setFocus();
    });
    connect(PnlBottom, &TResultsBottomBar::finishRacePressed, this, &TResults::btnFinish_RaceClick);
    // Each way out closes through closeWith with its own result, which FormClose hands on.
    connect(PnlBottom, &TResultsBottomBar::gotoRaceControlPressed, this, [this] {
        LogMsg(QStringLiteral(">>> User clicked Results \"Goto Race Control\" btn"), 3);
        closeWith(rwOpenNext);
    });
    connect(PnlBottom, &TResultsBottomBar::closeWindowPressed, this, [this] {
        LogMsg(QStringLiteral(">>> User clicked Results \"Close Window\" btn)"), 3);
        closeWith(rwDone);
    });
    return PnlBottom;
}

void TResults::buildMenus()
{
    // The buttons panel and the bottom bar share this menu; the grid and the flight clocks share
    // the users' menu.
    Results_popUpMenu = new QMenu(this);
    Results_popUpMenu->setObjectName(QStringLiteral("Results_popUpMenu"));
    // The keys F9 and F12 are handled once, by the window's key handler (with the question);
    // the menu only names them, so one key press never acts twice.
    actnUndoLap = Results_popUpMenu->addAction(QStringLiteral("Undo Lap\tF9"));
    actnUndoLastFinish = Results_popUpMenu->addAction(QStringLiteral("Undo Last Finish\tF12"));
    actnMultiColumnSort = Results_popUpMenu->addAction(QStringLiteral("MultiColumn Sort (Flight/Class columns only)"));
    actnMultiColumnSort->setCheckable(true);
    actnMultiColumnSort->setToolTip(QStringLiteral("Order by Flight-Class-Helm for those columns"));
    Results_popUpMenu->addSeparator();
    actnShowFinishGrp = Results_popUpMenu->addAction(QStringLiteral("Show Finish Group"));
    actnShowFinishGrp->setCheckable(true);
    actnShowPollStatus = Results_popUpMenu->addAction(QStringLiteral("Show SignOn Poll Status"));
    actnShowPollStatus->setCheckable(true);
    actnAdvanceRaceTime = Results_popUpMenu->addAction(QStringLiteral("Advance Race Time 10 mins."));
    actnShowScoreResults = Results_popUpMenu->addAction(QStringLiteral("Show ScoreResults Button"));
    actnShowScoreResults->setCheckable(true);

    Users_popUpMenu = new QMenu(this);
    Users_popUpMenu->setObjectName(QStringLiteral("Users_popUpMenu"));
    // The same two undo actions appear in both menus, so enabling one enables it in both.
    Users_popUpMenu->addAction(actnUndoLap);
    Users_popUpMenu->addAction(actnUndoLastFinish);
    Users_popUpMenu->addSeparator();
    actnDragDrop = Users_popUpMenu->addAction(QStringLiteral("Enable Drag n Drop"));
    actnDragDrop->setCheckable(true);

    // The actions are known by their design names.
    const std::pair<QAction*, const char*> actions[] = {
        {actnUndoLap, "actnUndoLap"},
        {actnUndoLastFinish, "actnUndoLastFinish"},
        {actnMultiColumnSort, "actnMultiColumnSort"},
        {actnShowFinishGrp, "actnShowFinishGrp"},
        {actnShowPollStatus, "actnShowPollStatus"},
        {actnAdvanceRaceTime, "actnAdvanceRaceTime"},
        {actnShowScoreResults, "actnShowScoreResults"},
        {actnDragDrop, "actnDragDrop"},
    };
    // Each action gets its name from the table above, so the list must name every action.
    for (const auto& [action, name] : actions)
        action->setObjectName(QLatin1String(name));

    platform::ConnectGuarded(actnUndoLap, &QAction::triggered, this, [this] { actnUndoLapExecute(); });
    platform::ConnectGuarded(actnUndoLastFinish, &QAction::triggered, this, [this] { actnUndoLastFinishExecute(); });
    // SetMultiColumnSort only calls setChecked when the state differs, so this toggle does not
    // come back round.
    platform::ConnectGuarded(actnMultiColumnSort, &QAction::toggled, this,
                             [this] { SetMultiColumnSort(actnMultiColumnSort->isChecked()); });
    platform::ConnectGuarded(actnShowFinishGrp, &QAction::toggled, this, [this] {
        PnlBottom->ShowFinishGroup(actnShowFinishGrp->isChecked());
        rowChanged();
    });
    platform::ConnectGuarded(actnShowPollStatus, &QAction::toggled, this,
                             [this] { PnlBottom->ShowPollStatus(actnShowPollStatus->isChecked()); });
    platform::ConnectGuarded(actnAdvanceRaceTime, &QAction::triggered, this, [this] { AdvanceRaceTime10Mins(); });
    platform::ConnectGuarded(actnShowScoreResults, &QAction::toggled, this, [this] {
        PnlBottom->SetScoreShown(actnShowScoreResults->isChecked());
        PnlBottom->SetScoreEnabled(scoreButtonEnabled());
    });
    // The setting changes in memory only, and SetRowMoving turns the grid's dragging on or off to
    // match.
    platform::ConnectGuarded(actnDragDrop, &QAction::toggled, this, [this] {
        // The choice holds for the rest of the run; the file keeps its own value.
        dm_.Settings.ResultsDragDrop = actnDragDrop->isChecked();
        SetRowMoving(dm_.Settings.ResultsDragDrop);
    });

    // A press held still on a touch screen gives these menus as a right-click does.
    auto* hold = new platform::THoldForMenu(this);
    hold->setObjectName(QStringLiteral("holdForMenu"));
    hold->Watch(ACGResults->viewport());
    // The grid is not watched again because its viewport already is.
    auto popUp = [this, hold](QWidget* w, QMenu* menu) {
        if (w != ACGResults)
            hold->Watch(w);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w, menu](const QPoint& p) {
            // Every action in the menu is enabled before it shows, except Advance Race Time, which
            // only SetAdvanceRaceTimeEnabled turns on.
            for (QAction* a : menu->actions())
                if (a != actnAdvanceRaceTime)
                    a->setEnabled(true);
            // The grid gives the point in its rows' viewport, below the header.
            const QWidget* origin = w == ACGResults ? ACGResults->viewport() : w;
            menu->popup(origin->mapToGlobal(p));
        });
    };
    popUp(PnlBtns, Results_popUpMenu);
    popUp(PnlBottom, Results_popUpMenu);
    popUp(ACGResults, Users_popUpMenu);
    // The flight clocks need the custom policy set here for their menu request to be emitted.
    PnlFlights->setContextMenuPolicy(Qt::CustomContextMenu);
    popUp(PnlFlights, Users_popUpMenu);
}

// =============================================================================================
// The race
// =============================================================================================

TRaceRecord& TResults::race() const { return session_.Race(); }
// The status, the race type and the race record all come from the session.
int TResults::raceStatus() const { return session_.RaceStatus(); }
bool TResults::isAuto() const { return session_.IsAuto(); }
// Sign-on counts as closed here for every manual race, and for an automatic one only once the race
// was timed with sign-on open.
bool TResults::signOnClosedHere() const { return !isAuto() || race().TimedWithSignOnOpen(); }

// The question is escaped into the box's HTML, so names in it show as typed.
bool TResults::Confirm(const QString& question) { return ConfirmYesNo(platform::PlainInHtml(question)); }

void TResults::followSession()
{
    TResultsSession& s = session_;
    // The first source row is selected, then the current cell moves to the sail number column of
    // that same grid row.
    connect(&s, &TResultsSession::rowsLoaded, this, [this] {
        if (model().RowCount() > 0) {
            SelectRow(0);
            ACGResults->setCurrentIndex(proxy_->index(ACGResults->currentIndex().row(), cSailNumber));
        }
    });
    connect(&s, &TResultsSession::startTimesChanged, this, &TResults::ShowThisRaceFlightStartTimes);
    connect(&s, &TResultsSession::categoriesLoaded, this, &TResults::SetCatColumns);
    connect(&s, &TResultsSession::scoreSheetUnreadable, this, &TResults::ShowError);
    connect(&s, &TResultsSession::tapRefused, this, &TResults::ShowError);
    // The unreadable-sheet notice is cleared only when it is the notice shown and no read is still
    // owed; any other notice stays.
    connect(&s, &TResultsSession::rowsReloaded, this, [this] {
        // Read again once the database answered: the rows are no longer out of date.
        if (!session_.ReadOwed() && ErrorText() == TResultsSession::UnreadableText())
            HideError();
        // The sort chosen, the search, the counter.
        const int sortCol = proxy_->sortColumn();
        // New rows are sorted again by the column chosen, if any (-1 means unsorted).
        if (sortCol >= 0)
            proxy_->sort(sortCol, proxy_->sortOrder());
        // The filter is cleared and applied again only for a search shorter than 9 characters; a
        // longer text leaves every row shown until it changes.
        const QString seek = edSailSeek->text();
        proxy_->SetSailFilter(QString());
        if (seek.length() < 9)
            FilterBySail(seek);
        ShowGridNumRecs();
    });
    // Each reload's time is shown in the bottom bar.
    connect(&s, &TResultsSession::reloadTimed, this, [this](quint32 ms) { PnlBottom->ShowReloadTime(ms); });
    connect(&s, &TResultsSession::rowRecorded, this, &TResults::SelectRow);
    // After a finish the Close Window button is tagged 1.
    connect(&s, &TResultsSession::finishRecorded, this, [this] { PnlBottom->SetCloseWindowTag(1); });
    // A written row may have a new position, so the code buttons are refreshed for the selected
    // row.
    connect(&s, &TResultsSession::rowWritten, this, [this] {
        const int sel = SelectedRow();
        ShowCodeButtons(sel >= 0 ? cell(cPosition, sel) : QString());
    });
    connect(&s, &TResultsSession::pendingWritesChanged, this, &TResults::showPending);
    connect(&s, &TResultsSession::entriesOutOfDate, this, [this] { PnlLeft->SetRefreshOutOfDate(true); });
    // The session's texts are plain text (helm names in them): escaped into the boxes' HTML dialect.
    // Told as notices: a finish's horn and its write go on while the box waits for its OK.
    connect(&s, &TResultsSession::problemFound, this, [](const QString& text) { platform::ShowNotice(platform::PlainInHtml(text)); });
    connect(&s, &TResultsSession::inactiveFlightProblem, this, [](const QString& text) { ShowOK(platform::PlainInHtml(text)); });
    // A manual race clock started shows the flight clocks.
    connect(&s, &TResultsSession::manualRaceClockStarted, this, [this] { PnlFlights->setVisible(true); });
}

// =============================================================================================
// The grid's rows
// =============================================================================================

void TResults::actnLoadScoreSheetExecute() { session_.Reload(); }

// The session and the panel are set together so the grid's finish column and the chosen button
// agree.
void TResults::SetFinishDisplayToD()
{
    session_.SetFinishDisplayElapsed(false);
    PnlTopFinishOnly->ShowElapsedChosen(false);
}

void TResults::SetFinishDisplayElapsed()
{
    session_.SetFinishDisplayElapsed(true);
    PnlTopFinishOnly->ShowElapsedChosen(true);
}

// For n = 3 the line reads "NOT SAVED: 3 result(s) ... retried every N seconds", with N as RetryMs
// divided by 1000 in whole seconds; at 0 only a notice with this prefix is hidden, so other
// notices stay.
void TResults::showPending(int n)
{
    const QString prefix = QStringLiteral("NOT SAVED: ");
    if (n > 0)
        ShowError(prefix + QString::number(n) +
                  QStringLiteral(" result(s) not yet in the score sheet - kept here and retried every ") +
                  QString::number(TResultsSession::RetryMs / 1000) + QStringLiteral(" seconds"));
    else if (PnlBottom->NoticeText().startsWith(prefix))
        PnlBottom->HideNotice();
}

// =============================================================================================
// Laps and finishes
// =============================================================================================

bool TResults::boatSelectedFor(const QString& action)
{
    // With a row selected, an earlier "No boat selected" notice is cleared; without one, the
    // notice names the action, the rows shown and the search text, e.g. "No boat selected - Lap
    // not done: type the sail number (0 shown for "123") or tap the boat's row".
    static const QString noBoat = QStringLiteral("No boat selected - ");
    if (SelectedRow() >= 0) {
        if (PnlBottom->NoticeText().startsWith(noBoat))
            PnlBottom->HideNotice();
        return true;
    }
    // A tap that does nothing says why: the search may show no boat at all.
    ShowError(noBoat + action + QStringLiteral(" not done: type the sail number (") +
              QString::number(ShownRows()) + QStringLiteral(" shown for \"") + edSailSeek->text().trimmed() +
              QStringLiteral("\") or tap the boat's row"));
    return false;
}

// selectAll means the next digit typed replaces the old sail number.
void TResults::searchAgain()
{
    // The next digits typed start a new sail number.
    edSailSeek->setFocus();
    edSailSeek->selectAll();
}

// The tests run in order: an empty grid shows no message, a missing selection shows one, and
// ClickCell may still refuse; the search is made ready again in every case.
void TResults::LapSelectedRow()
{
    const int row = SelectedRow();
    if (model().RowCount() > 0 && boatSelectedFor(QStringLiteral("Lap")) && ACGResultsClickCell(cLapBtn, row))
        session_.AddLap(row);
    searchAgain();
}

// In a finished race Finish opens the row for editing and moves focus to the grid instead of
// recording a time.
void TResults::FinishSelectedRow()
{
    const int row = SelectedRow();
    if (model().RowCount() > 0 && boatSelectedFor(QStringLiteral("Finish"))) {
        if (raceStatus() == rsFinished) {
            // A finished race: the row is only opened again for editing.
            session_.OpenRowForEditing(row);
            ACGResults->setFocus();
        } else {
            session_.RecordFinishTime(row);
        }
    }
    searchAgain();
}

// After a finish the current cell goes to the position column in a finished race, ready to edit,
// otherwise back to the Finish button column.
void TResults::ACGResultsButtonClick(int col, int row)
{
    if (col == cLapBtn) {
        SelectRow(row);
        LapSelectedRow();
    } else if (col == cFinishBtn) {
        SelectRow(row);
        FinishSelectedRow();
        const QModelIndex cur = ACGResults->currentIndex();
        ACGResults->setCurrentIndex(proxy_->index(cur.row(), raceStatus() == rsFinished ? cPosition : cFinishBtn));
    } else {
        return;
    }
    // A manual race still in the Ready state gets a reminder after each lap or finish tap.
    if (!isAuto() && raceStatus() == rsReady)
        platform::ShowMessage(QStringLiteral("Please click \"Close SignIn\", to show Race has started and you are Scoring\r"
                                             " - Use the button at top right of the page"));
}

// =============================================================================================
// Codes, undo, edits
// =============================================================================================

void TResults::btn3StateClick(const QString& code)
{
    // The code is applied to the selected source row only when a boat is selected.
    if (boatSelectedFor(code))
        session_.ToggleCode(SelectedRow(), code);
    searchAgain();
}

// Undo Lap needs a selected row and a yes to the question.
void TResults::actnUndoLapExecute()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (ConfirmYesNo(QStringLiteral("Undo Lap")))
        session_.UndoLap(row);
    searchAgain();
}

// The selected row, or -1, is passed to the session, which decides what to undo.
void TResults::actnUndoLastFinishExecute()
{
    session_.UndoLastFinish(SelectedRow());
    searchAgain();
}

bool TResults::ACGResultsCanEditCell(int col, int row) const { return session_.CanEditCell(col, row); }

bool TResults::ACGResultsClickCell(int col, int row) { return session_.ClickCell(col, row); }

// The source cell is mapped to the grid's cell for the rectangle; the tooltip stays six seconds or
// until the pointer leaves that rectangle.
void TResults::showCellError(int col, int row, const QString& text)
{
    // The message stands beside the cell, where the race officer is looking.
    const QModelIndex i = proxy_->mapFromSource(model().index(row, col));
    const QRect r = ACGResults->visualRect(i);
    const QPoint at = ACGResults->viewport()->mapToGlobal(r.bottomLeft());
    QToolTip::showText(at, text, ACGResults->viewport(), r, 6000);
    // The message is also kept in the grid's cellError property, which EditCell clears before each
    // edit.
    ACGResults->setProperty("cellError", text);
}

// Rows outside the model are refused; cellError is cleared first so it only ever holds the message
// of the latest edit.
bool TResults::ACGResultsEditCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= model().RowCount())
        return false;
    ACGResults->setProperty("cellError", QString());
    const TResultsSession::TEditOutcome outcome = session_.EditCell(col, row, text);
    // A message can come whether the entry was taken or not; the result returned is only whether
    // it was taken.
    if (!outcome.cellError.isEmpty())
        showCellError(col, row, outcome.cellError);
    return outcome.taken;
}

void TResults::ShowCodeButtons(const QString& position) { PnlSailorStates->ShowMarked(position); }

// =============================================================================================
// Opening, closing, messages
// =============================================================================================

void TResults::FormActivate()
{
    // ThisRace is copied from RaceRecs only when ThisRaceNum is 1..MaxRaceRecs; the number indexes
    // RaceRecs directly.
    TRaceRecords& races = dm_.RaceRecords;
    if (races.ThisRaceNum >= 1 && races.ThisRaceNum <= TRaceRecords::MaxRaceRecs)
        races.ThisRace = races.RaceRecs[std::size_t(races.ThisRaceNum)];
    lblRaceName->setText(QStringLiteral("Current Race is: ") + race().sEventName + QStringLiteral(" ") + race().sRaceName);
    // Another race starts with an empty search: the last race's sail number would hide its boats.
    const QString raceShown = race().sEventName + QLatin1Char('#') + QString::number(race().iRaceNumber) + QLatin1Char('#') +
                              race().sSQLDate;
    if (std::exchange(searchRace_, raceShown) != raceShown)
        edSailSeek->clear();
    btnPrint->setVisible(dm_.Settings.ShowPrintSaveButtons);
    edSailSeek->setFocus();
    // The result is reset to rwDone on each opening so a close code from the last time is not
    // handed on again.
    fMyModalResult = rwDone;
    PnlFlights->SetColours(dm_.Settings.FlightColours);
    SetFlightElapsedLabelHints();
    Results_SetRaceType();
    // Abandon is disabled while the timer runs and the sequence has not yet reached
    // NoFurtherSignal; a manual race enables it again just below.
    PnlBottom->SetAbandonEnabled(!(session_.TimerRuns() && dm_.RaceModel.CurActnMins < NoFurtherSignal));
    if (!isAuto()) {
        setEnabled(true);
        PnlBottom->SetAbandonEnabled(true);
        PnlBottom->SetFinishRaceEnabled(raceStatus() > rsReady);
        PnlBottom->ShowCloseWindow();
        dm_.RaceModel.isStarted = true;
    }
    // Set Times is locked only for an automatic race whose timer runs.
    PnlTopFinishOnly->SetSetTimesEnabled(!(isAuto() && session_.TimerRuns()));
    // Opening starts unsorted, in the model's own order.
    proxy_->sort(-1);
    ACGResults->setColumnWidth(cLapBtn, gridColumnWidth(cLapBtn));
    ACGResults->setColumnWidth(cFinishBtn, gridColumnWidth(cFinishBtn));
    fitHelmColumn();
    // The cell button size is 2 px less than the Finish column and the row, e.g. 72 x 48 gives 70
    // x 46.
    fCellBtnDims = QSize(ACGResults->columnWidth(cFinishBtn) - 2, ACGResults->verticalHeader()->defaultSectionSize() - 2);
    session_.ReloadForOpening();
    showPanelsForThisRace();
    const int status = raceStatus();
    SetButtonsForRaceStatus(status);
    // The status ranges rely on the order of the rs values: Selected..Ready not started,
    // Started..Scoring racing.
    if (status >= rsSelected && status <= rsReady)
        PrepareForNotStarted();
    else if (status >= rsStarted && status <= rsScoring)
        PrepareForRacing();
    else if (status == rsFinished)
        PrepareForFinished();
    // Dragging rows is set from the settings on each opening.
    actnDragDrop->setChecked(dm_.Settings.ResultsDragDrop);
    SetRowMoving(dm_.Settings.ResultsDragDrop);
    btnWantFinishSounds->SetDown(race_.Sounds.WantFinishSounds());
}

// An open editor is given the chance to hand in its entry, then unsaved results are written before
// anything else is decided.
bool TResults::FormCloseQuery()
{
    LogMsg(QStringLiteral("    (INFO: at Results.FormCloseQuery, if AllBoatsFinished then CanClose"), 4);
    if (ACGResults->IsEditing())
        ACGResults->setFocus();   // an open cell editor hands its entry in
    session_.WriteBeforeClosing();
    // A finished race keeps its window until every boat has its result.
    if (raceStatus() == rsFinished && !CheckMissingResults()) {
        PnlBottom->SetFinishRaceEnabled(true);
        return false;
    }
    Q_EMIT closing();
    return true;
}

// The result handed on is whatever closeWith or closeEvent last stored.
void TResults::FormClose()
{
    LogMsg(QStringLiteral("    ( INFO: Results.FormClose"), 4);
    SetModalResult(fMyModalResult);
}

// The code is stored first so that FormClose, run by either way out, uses it.
void TResults::closeWith(int code)
{
    fMyModalResult = code;
    if (IsModal())
        SetModalResult(code);
    else
        Close();
}

// A close from outside the window's buttons counts as rwDone.
void TResults::closeEvent(QCloseEvent* e)
{
    // Alt+F4 and the like: closed, result 1.
    if (e->spontaneous())
        fMyModalResult = rwDone;
    platform::TForm::closeEvent(e);
}

// The minimised flag is removed as soon as it is set, before the base class sees the change.
void TResults::changeEvent(QEvent* e)
{
    // Minimising is refused.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
    platform::TForm::changeEvent(e);
}


// ---- controls by race type and status ----

void TResults::Results_SetRaceType()
{
    // The finish display panel shows for manual races, and for automatic ones once a flight has
    // started.
    PnlTopFinishOnly->ShowSignOnFor(!signOnClosedHere(), raceStatus());
    PnlTopFinishOnly->setVisible(dm_.RaceModel.FlightHasStarted || !isAuto());
    QString css;
    if (isAuto()) {
        lblRaceType->setText(QStringLiteral("AUTO"));
        css = QStringLiteral("color: #006400;");
    } else {
        lblRaceType->setText(QStringLiteral("MANUAL"));
        css = QStringLiteral("color: #B00000;");
        ACGResults->setEnabled(true);
    }
    FollowSignOnStation();
    lblRaceType->setStyleSheet(css + QStringLiteral("font-weight: bold;"));
    lblRaceTypePrompt->setStyleSheet(css);
}

// With status Ready and the station not reporting sign-on open, the warning shows; Selected always
// shows it, and any later status hides it.
void TResults::FollowSignOnStation()
{
    // For a race not yet started: its sign-on is not open here (Selected), or the sign-on station
    // (off, on line, showing another state) does not say it is open there.
    const int status = raceStatus();
    const bool openHere = status == rsReady;
    const bool openThere = msglink::SignOnOpenAtStation(race_.RaceState.Link().SignOnStationState());
    PnlFStartTimes->ShowSignInWarning((status == rsSelected || status == rsReady) && !(openHere && openThere));
}

// The cascade relies on the order Selected < Started < Scoring; everything after Scoring falls
// into the last branch.
void TResults::SetButtonsForRaceStatus(int status)
{
    const bool manual = !isAuto();
    TResultsBottomBar& bar = *PnlBottom;
    bar.ShowCloseWindow();
    if (status <= rsSelected) {
        bar.SetGotoRaceControlShown(true);
        bar.SetAbandonEnabled(false);
        bar.SetFinishRaceEnabled(false);
        PnlChanges->setVisible(true);
    } else if (status <= rsStarted) {
        bar.SetGotoRaceControlShown(true);
        bar.SetAbandonEnabled(true);
        bar.SetFinishRaceEnabled(true);
        // While a race is just started, boats can be added or deleted only in a manual race.
        PnlChanges->setVisible(manual);
    } else if (status <= rsScoring) {
        bar.SetAbandonEnabled(true);
        bar.SetFinishRaceEnabled(true);
        PnlChanges->setVisible(true);
    } else {
        bar.SetGotoRaceControlShown(false);
        bar.SetAbandonEnabled(false);
        PnlChanges->setVisible(true);
    }
    // The Score button shows for finished or abandoned races only when the setting asks for it,
    // but its enabled state is set either way.
    if (dm_.Settings.ShowResultsScoreAndPublishButton)
        bar.SetScoreShown(status == rsFinished || status == rsAbandoned);
    bar.SetScoreEnabled(scoreButtonEnabled());
}

// Scoring is allowed for a finished race only while the program reports no active races.
bool TResults::scoreButtonEnabled() const { return raceStatus() == rsFinished && program_->ActiveRaces() <= 0; }

// Only one warning at most is shown: manual races emit manualRaceOpened, automatic ones warn about
// an unstarted race or an unopened sign-in.
void TResults::PrepareForNotStarted()
{
    if (!isAuto()) {
        Q_EMIT manualRaceOpened();
    } else if (raceStatus() == rsReady && !signOnClosedHere()) {
        platform::ShowMessage(QStringLiteral("WARNING: AUTO START set, but race not started yet!"));
    } else if (PnlFStartTimes->SignInWarningShown()) {
        platform::ShowMessage(PnlFStartTimes->SignInWarning() + QStringLiteral(" - Please Open SignIn NOW"));
    }
    session_.CheckSailorsInActiveFlights();
    // Automatic races finish in time of day; a manual race in a handicap series follows whether
    // flight 1 has a typed start; other manual races keep the display chosen.
    if (isAuto())
        SetFinishDisplayToD();
    else if (!race().sHCapSeries.trimmed().isEmpty()) {
        const QTime f1 = race().aFlight_StartToD[1];
        // A typed start is a start at any hour; without one, finishes are taken as elapsed times.
        if (!StartTimeKnown(f1))
            SetFinishDisplayElapsed();
        else
            SetFinishDisplayToD();
    }
    session_.UpdateGridFinishDisplay();
}

// Racing hides the sign-in warning, and in Scoring the panel shows sign-on as closed.
void TResults::PrepareForRacing()
{
    PnlFStartTimes->ShowSignInWarning(false);
    if (raceStatus() == rsScoring)
        PnlTopFinishOnly->SetSignOnDown();
}

// A finished race shows the finish choice, checks for missing results and keeps Finish Race
// enabled.
void TResults::PrepareForFinished()
{
    Results_SetRaceType();
    PnlFStartTimes->ShowSignInWarning(false);
    PnlTopFinishOnly->setVisible(true);
    PnlTopFinishOnly->HideSignOn();
    if (isAuto())
        SetFinishDisplayToD();
    else
        SetFinishDisplayElapsed();
    session_.UpdateGridFinishDisplay();
    PnlTopFinishOnly->ShowChoice();
    CheckMissingResults();
    PnlBottom->SetFinishRaceEnabled(true);
}

// ---- flight clocks, start times, error line, lamps ----

void TResults::ShowFlightElapsedTime(int flight, const QString& text) { PnlFlights->ShowElapsed(flight, text); }

void TResults::ClearAllFlightElapsedTimes() { PnlFlights->ClearAll(); }

// Flights 1 to 6 get their captions from the program.
void TResults::SetFlightElapsedLabelHints()
{
    for (int f = 1; f <= 6; ++f)
        PnlFlights->SetFlightCaption(f, program_->FlightCaption(f));
}

// Only flights 1..6; a non-empty text is replaced by the race's own stored start time when it has
// one, and an empty text clears the label.
void TResults::SetFlightStartLabel(int flight, const QString& text)
{
    if (flight < 1 || flight > 6)
        return;
    // The race's own start time of day where it has one.
    const QTime t = race().aFlight_StartToD[std::size_t(flight)];
    PnlFStartTimes->ShowStart(flight, !text.isEmpty() && t.isValid() && HasStartTime(t) ? t.toString(QStringLiteral("HH:mm:ss")) : text);
}

// Flights without a stored start get an empty label.
void TResults::ShowThisRaceFlightStartTimes()
{
    for (int f = 1; f <= 6; ++f) {
        const QTime t = race().aFlight_StartToD[std::size_t(f)];
        SetFlightStartLabel(f, HasStartTime(t) ? t.toString(QStringLiteral("HH:mm:ss")) : QString());
    }
}

// The elapsed texts come from the race clock, which gives none once the race is over.
void TResults::showPanelsForThisRace()
{
    // Every panel starts from the race the window is opened for: its stored starts, the race
    // clock's count of its flights (none once it is over) and the codes of its selected boat.
    ShowThisRaceFlightStartTimes();
    for (int f = 1; f <= 6; ++f)
        PnlFlights->ShowElapsed(f, dm_.RaceClock.FlightElapsed[std::size_t(f)].fTimeStr);
    rowChanged();
}

// Another race clears the notice, picks the finish display by race type and fills the panels for
// it.
void TResults::AnotherRace()
{
    HideError();
    if (isAuto())
        SetFinishDisplayToD();
    else
        SetFinishDisplayElapsed();
    showPanelsForThisRace();
}

void TResults::ShowError(const QString& text) { PnlBottom->ShowNotice(text); }

QString TResults::ErrorText() const { return PnlBottom->NoticeText(); }

void TResults::ShowRaceEndCountdown(bool visible, const QString& caption, unsigned colour, int leftOffset)
{
    PnlBottom->ShowRaceEndCountdown(visible, caption, colour, leftOffset);
}

QString TResults::FlightClockText(int flight) const { return PnlFlights->ClockText(flight); }

// Pending results are shown again at once, so hiding the notice never hides unsaved results.
void TResults::HideError()
{
    PnlBottom->HideNotice();
    // Results not yet written stay on the line.
    showPending(session_.PendingRows());
}

// Only flights already counting (seconds > 0) move on, each by 600 s: 1500 s becomes 2100 s; it
// also needs Shorten Course to be enabled.
void TResults::AdvanceRaceTime10Mins()
{
    // A test aid: only without hardware, in a running automatic race.
    if (!dm_.Settings.HardwareDisabled)
        return;
    if (!isAuto() || raceStatus() != rsStarted || !PnlBottom->ShortenCourseEnabled())
        return;
    for (int f = 1; f <= 6; ++f) {
        const int s = dm_.RaceClock.FlightElapsed[std::size_t(f)].fSecs;
        if (s > 0) {
            dm_.RaceClock.SetFlightElapsed(f, s + 600);
            ShowFlightElapsedTime(f, dm_.RaceClock.FlightElapsed[std::size_t(f)].fTimeStr);
        }
    }
}

// ---- what the race tells the window ----

void TResults::SetAdvanceRaceTimeEnabled(bool on) { actnAdvanceRaceTime->setEnabled(on); }

void TResults::ShowFinishPanels()
{
    PnlTop->setVisible(true);
    PnlTopFinishOnly->setVisible(true);
    PnlTopFinishOnly->EnableChoice();
    PnlTop->repaint();
}

void TResults::SequenceEnded()
{
    PnlBottom->SetAbandonEnabled(true);
    PnlBottom->SetFinishRaceEnabled(true);
    PnlBottom->SetGotoRaceControlShown(false);
}

void TResults::SignInClosed()
{
    PnlChanges->setVisible(true);
    PnlTopFinishOnly->setVisible(true);
}

void TResults::SetShortenCourseDown(bool on) { PnlBottom->SetShortenCourseDown(on); }

void TResults::EnableShortButtons(bool on) { PnlBottom->SetShortenCourseEnabled(on); }

void TResults::ShortenLampsStep(int nSecs) { PnlBottom->ShortenLampsStep(nSecs); }

// Each race second refreshes the editing indicator.
void TResults::RaceSecond() { updateEditingIndicator(); }

void TResults::ShowWantFinishSounds(bool on) { btnWantFinishSounds->SetDown(on); }

// =============================================================================================
// Search, keys, selection, sorting
// =============================================================================================

int TResults::SelectedRow() const
{
    // The current grid cell's source row, or -1 when there is none.
    const QModelIndex i = ACGResults->currentIndex();
    return i.isValid() ? proxy_->mapToSource(i).row() : -1;
}

// A row hidden by the search cannot be selected and is left alone; the current column is kept, or
// column 0 when there is no current cell.
void TResults::SelectRow(int row)
{
    const QModelIndex src = model().index(row, 0);
    if (!src.isValid())
        return;
    const QModelIndex i = proxy_->mapFromSource(src);
    if (!i.isValid())
        return;
    const int col = std::max(0, ACGResults->currentIndex().column());
    ACGResults->setCurrentIndex(proxy_->index(i.row(), col));
    // The grid scrolls so the selected row is in view.
    ACGResults->scrollTo(ACGResults->currentIndex());
}

int TResults::ShownRows() const { return proxy_->rowCount(); }

// Maps the i-th shown row to its source row.
int TResults::ShownRow(int i) const { return proxy_->mapToSource(proxy_->index(i, 0)).row(); }

void TResults::edSailSeekChange()
{
    FilterBySail(edSailSeek->text());
    ShowGridNumRecs();
}

// The placeholder text is removed before filtering; with more than 2 characters and several rows
// shown the best row is picked, otherwise the first shown row is selected if nothing is; exactly
// one row shown is selected with a beep.
void TResults::FilterBySail(const QString& text)
{
    QString t = text;
    t.remove(QStringLiteral("Find Sail No."));
    proxy_->SetSailFilter(t.trimmed());
    const int shown = ShownRows();
    if (!t.isEmpty()) {
        if (t.length() > 2 && shown > 1) {
            const int best = PickBestRow();
            if (best >= 0)
                SelectRow(best);
        } else if (shown >= 1 && SelectedRow() < 0) {
            SelectRow(ShownRow(0));
        }
        if (shown == 1) {
            SelectRow(ShownRow(0));
            QApplication::beep();
        }
    }
    // The Refresh button's out-of-date mark is refreshed only when the search is empty or holds
    // the placeholder text.
    if (text.isEmpty() || text.contains(QLatin1String("Find")))
        PnlLeft->SetRefreshOutOfDate(session_.RowsOutOfDate());
}

// Facts are gathered in shown order, so the index the picker returns is mapped back with ShownRow;
// no rows gives -1 and one row gives that row.
int TResults::PickBestRow()
{
    std::vector<TRowFacts> facts;
    for (int i = 0; i < ShownRows(); ++i) {
        const int r = ShownRow(i);
        facts.push_back({model().Row(r).Laps(), cell(cStartPosition, r), cell(cLapTime, r), cell(cPosition, r), cell(cClass, r)});
    }
    if (facts.size() < 2)
        return facts.empty() ? -1 : ShownRow(0);
    const int i = results::PickBestRow(facts, session_.ClassOrder());
    return i >= 0 ? ShownRow(i) : -1;
}

// The signed-on count covers every row, not only those the search shows; a row counts when its
// cell is exactly "1" after trimming.
void TResults::ShowGridNumRecs()
{
    const int all = model().RowCount();
    int signedOn = 0;
    for (int r = 0; r < all; ++r)
        signedOn += cell(cSignedOn, r).trimmed() == QLatin1String("1") ? 1 : 0;
    PnlLeft->ShowCounts(ShownRows(), all, signedOn);
}

void TResults::HideGridNumRecs() { PnlLeft->HideCounts(); }

// The visible columns from class to finish time, helm aside, are summed; the helm gets the rest of
// the viewport, clamped between 120 px and its table width: 800 px less 760 gives 40, so 120. The
// table width must be at least 120 for std::clamp.
void TResults::fitHelmColumn()
{
    int others = 0;
    for (int c = cClass; c <= cFinishTime; ++c)
        if (c != cHelmName && !ACGResults->isColumnHidden(c))
            others += ACGResults->columnWidth(c);
    const int room = ACGResults->viewport()->width() - others;
    ACGResults->setColumnWidth(cHelmName, std::clamp(room, kMinHelmWidth, Columns()[std::size_t(cHelmName)].width));
}

// The finish panel shows whether a cell editor is open.
void TResults::updateEditingIndicator() { PnlTopFinishOnly->ShowEditing(ACGResults->IsEditing()); }

// The code buttons follow the selected row; the finish group follows it only while its menu item
// is ticked.
void TResults::rowChanged()
{
    const int row = SelectedRow();
    ShowCodeButtons(row >= 0 ? cell(cPosition, row) : QString());
    if (actnShowFinishGrp->isChecked())
        PnlBottom->SetFinishGroup(row >= 0 ? cell(cFinishBtn, row) : QString());
}

// The duplicates window is made once, as the results window's child, and refilled from every row
// each time.
void TResults::ShowDup3DigitSails()
{
    if (!dupSails_)
        dupSails_ = new TDupSails(this);
    dupSails_->GridRows.clear();
    for (int r = 0; r < model().RowCount(); ++r)
        dupSails_->GridRows.push_back({cell(cClass, r), cell(cSailNumber, r), cell(cHelmName, r), QString()});
    dupSails_->ShowModal();
    ACGResults->setFocus();
}

// Keypad digits are inserted at the cursor rather than replacing the text as digits typed on the
// grid do.
void TResults::KeypadKey(int code)
{
    edSailSeek->setFocus();
    if (code >= '0' && code <= '9') {
        edSailSeek->insert(QString(QChar(code)));
        return;
    }
    if (code == vk::Back) {
        edSailSeek->backspace();
        return;
    }
    if (code == vk::Match3) {
        ShowDup3DigitSails();
        return;
    }
    DoResultsKey(code);
}

// Setting key to 0 tells the form the key was used; the Control key on its own is always
// swallowed.
void TResults::FormKeyDown(int& key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Control) {
        key = 0;
        return;
    }
    // Keys are ignored when no widget in the window has focus.
    if (!focusWidget())
        return;
    const bool editing = ACGResults->IsEditing();
    const bool keypad = mods & Qt::KeypadModifier;
    int code = 0;
    switch (key) {
    case Qt::Key_F8:
        key = 0;
        ShowDup3DigitSails();
        return;
    case Qt::Key_F1:
        key = 0;
        Q_EMIT helpRequested(focusWidget() == ACGResults ? 25 : 11);
        return;
    case Qt::Key_F9:
        key = 0;
        actnUndoLapExecute();
        return;
    case Qt::Key_F12:
        key = 0;
        actnUndoLastFinishExecute();
        return;
    case Qt::Key_PageUp: code = vk::PageUp; break;
    case Qt::Key_PageDown: code = vk::PageDown; break;
    case Qt::Key_End: code = vk::End; break;
    case Qt::Key_Home: code = vk::Home; break;
    case Qt::Key_Left: code = vk::Left; break;
    case Qt::Key_Up: code = vk::Up; break;
    case Qt::Key_Right: code = vk::Right; break;
    case Qt::Key_Down: code = vk::Down; break;
    // L and F lap and finish only when no editor is open, so they can be typed into a cell.
    case Qt::Key_L: code = editing ? 0 : vk::Lap; break;
    case Qt::Key_F: code = editing ? 0 : vk::Finish; break;
    // These symbols act only from the number pad; the same keys elsewhere are left alone.
    case Qt::Key_Plus: code = keypad ? vk::Lap : 0; break;
    case Qt::Key_Asterisk: code = keypad ? vk::Next : 0; break;
    case Qt::Key_Slash: code = keypad ? vk::Prev : 0; break;
    case Qt::Key_Period:
    case Qt::Key_Comma: code = keypad ? vk::ShowAll : 0; break;
    case Qt::Key_Minus: code = keypad ? vk::Subtract : 0; break;
    default: break;
    }
    if (code == 0)
        return;
    // While a cell editor is open the page and arrow keys belong to it.
    if (editing && code >= vk::PageUp && code <= vk::Down)
        return;
    key = 0;
    DoResultsKey(code);
}

// The focus goes to the search box first; with no current cell the moves start from row 0 in the
// sail number column.
void TResults::DoResultsKey(int key)
{
    edSailSeek->setFocus();
    const int shown = ShownRows();
    const QModelIndex cur = ACGResults->currentIndex();
    const int pr = cur.isValid() ? cur.row() : 0;
    const int col = cur.isValid() ? cur.column() : cSailNumber;
    // The page is the rows that fit the viewport, at least 1: a 480 px viewport with 48 px rows
    // gives 10.
    const int page = std::max(1, ACGResults->viewport()->height() / std::max(1, ACGResults->verticalHeader()->defaultSectionSize()));
    // Moves are clamped to the shown rows and do nothing when none are shown.
    auto go = [&](int proxyRow, int column) {
        if (shown == 0)
            return;
        proxyRow = std::clamp(proxyRow, 0, shown - 1);
        ACGResults->setCurrentIndex(proxy_->index(proxyRow, column));
        ACGResults->scrollTo(ACGResults->currentIndex());
    };
    switch (key) {
    case vk::ShowAll:
        edSailSeek->clear();
        actnLoadScoreSheetExecute();
        break;
    case vk::PageUp: go(pr - page, col); break;
    // Page Down only moves when a whole page fits below; near the end it stays put, while Page Up
    // clamps to the first row.
    case vk::PageDown:
        if (pr + page < shown)
            go(pr + page, col);
        break;
    case vk::End: go(shown - 1, col); break;
    case vk::Home: go(0, col); break;
    // Left skips hidden columns but never enters a fixed column.
    case vk::Left: {
        int c = col - 1;
        while (c >= 0 && ACGResults->isColumnHidden(c))
            --c;
        if (c >= 0 && !ACGResults->Fixed->IsFixed(c))
            go(pr, c);
        break;
    }
    // Right skips hidden columns up to the last one.
    case vk::Right: {
        int c = col + 1;
        while (c < ColCount && ACGResults->isColumnHidden(c))
            ++c;
        if (c < ColCount)
            go(pr, c);
        break;
    }
    case vk::Up:
    case vk::Prev: go(pr - 1, col); break;
    case vk::Down:
    // Down and Next wrap from the last shown row back to the first.
    case vk::Next: go(pr + 1 >= shown ? 0 : pr + 1, col); break;
    case vk::Lap: LapSelectedRow(); break;
    case vk::Finish: FinishSelectedRow(); break;
    default: break;
    }
    updateEditingIndicator();
}

bool TResults::eventFilter(QObject* watched, QEvent* e)
{
    // Inside the search box '-' deletes the last character.
    if (watched == edSailSeek && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (t == QLatin1String("-")) {
            edSailSeek->backspace();
            return true;
        }
        // Only digits and backspace go into the search box; the window's keys pass on.
        if (t.size() == 1 && t[0].isPrint() && !t[0].isDigit()) {
            int key = k->key();
            FormKeyDown(key, k->modifiers());
            return true;
        }
    }
    return platform::TForm::eventFilter(watched, e);
}

// Both the grid and its viewport must accept drops; the model's flag is what dragMoveEvent and
// dropEvent test.
void TResults::SetRowMoving(bool on)
{
    model_.RowMoving = on;
    ACGResults->setDragEnabled(on);
    ACGResults->setAcceptDrops(on);
    ACGResults->viewport()->setAcceptDrops(on);
    ACGResults->setDropIndicatorShown(on);
    ACGResults->setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    ACGResults->setDefaultDropAction(Qt::MoveAction);
}

// The sail filter is lifted while the order is read, so the order covers every row with the
// current sort, and then restored.
std::vector<int> TResults::rowsInShownOrder()
{
    const QString filter = proxy_->SailFilter();
    proxy_->SetSailFilter(QString());
    if (proxy_->sortColumn() >= 0)
        proxy_->sort(proxy_->sortColumn(), proxy_->sortOrder());
    std::vector<int> rows = shownOrder();
    proxy_->SetSailFilter(filter);
    return rows;
}

// shownPosition counts shown rows, 0..shown; shown means after the last shown row.
bool TResults::MoveRowTo(int row, int shownPosition)
{
    const int shown = ShownRows();
    if (row < 0 || row >= model().RowCount() || shown == 0 || shownPosition < 0 || shownPosition > shown)
        return false;
    // The row it goes before, or else the last row shown, which it follows.
    const int before = shownPosition < shown ? ShownRow(shownPosition) : -1;
    const int after = ShownRow(shown - 1);
    // Dropped before itself or after itself as the last row, the row stays and is only selected
    // again.
    if (before == row || (before < 0 && after == row)) {
        SelectRow(row);   // put back where it was
        return true;
    }
    // Order [5, 2, 7] moving 7 before 2: erase gives [5, 2], insert gives [5, 7, 2], so the row
    // lands at 1.
    std::vector<int> order = rowsInShownOrder();
    order.erase(std::find(order.begin(), order.end(), row));
    const auto at = before >= 0 ? std::find(order.begin(), order.end(), before)
                                : std::next(std::find(order.begin(), order.end(), after));
    order.insert(at, row);

    std::vector<TResultRow> rows;
    rows.reserve(order.size());
    for (int r : order)
        rows.push_back(model().Row(r));
    const QString helm = cell(cHelmName, row);
    // The grid is no longer sorted by a column: its order is the one made here.
    proxy_->sort(-1);
    ACGResults->horizontalHeader()->setSortIndicatorShown(false);
    session_.Rows().SetRows(std::move(rows));
    // The source rows are renumbered by SetRows, so the moved row is selected by its place in the
    // new order.
    const int moved = int(std::find(order.begin(), order.end(), row) - order.begin());
    SelectRow(moved);
    LogMsg(QStringLiteral("    ResultGrid Row moved: ") + helm + QStringLiteral(" to row ") + QString::number(moved + 1), 3);
    return true;
}

// Polling is stopped only if it was running, and pollingPaused_ records that so rowDragEnded
// restarts only what was stopped here.
void TResults::rowDragStarted()
{
    dropRefusal_.clear();
    RaceLinkPort& link = race_.RaceState.Link();
    pollingPaused_ = link.Polling();
    if (!pollingPaused_)
        return;
    LogMsg(QStringLiteral("    ResultGrid Row Drag-Drop started - stop msg polling"), 3);
    link.StopPolling();
}

// A refused drop shows the reason dropRefused left, or the general hint; a move clears any earlier
// "Row not moved" notice.
void TResults::rowDragEnded(bool moved)
{
    // A drag that moved nothing is never left unsaid.
    const QString notMoved = QStringLiteral("Row not moved");
    if (!moved)
        ShowError(dropRefusal_.isEmpty() ? notMoved + QStringLiteral(": let go of it over the rows of the grid") : dropRefusal_);
    else if (PnlBottom->NoticeText().startsWith(notMoved))
        PnlBottom->HideNotice();
    dropRefusal_.clear();
    if (!pollingPaused_)
        return;
    pollingPaused_ = false;
    LogMsg(QStringLiteral("    ResultGrid Row Drag-Drop done - restart msg polling"), 3);
    race_.RaceState.Link().StartPolling();
}

// The window, the proxy and the menu tick are kept in step.
void TResults::SetMultiColumnSort(bool on)
{
    fMultiColumnSort = on;
    proxy_->MultiColumnSort = on;
    if (actnMultiColumnSort->isChecked() != on)
        actnMultiColumnSort->setChecked(on);
}

// A click on the sorted column reverses its order; a click on another column sorts it ascending.
void TResults::SortByColumn(int col)
{
    // Only the columns from class to the finish time of day sort.
    if (col < cClass || col > cFinishTime)
        return;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (proxy_->sortColumn() == col)
        order = proxy_->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    proxy_->sort(col, order);
    ACGResults->horizontalHeader()->setSortIndicatorShown(true);
    ACGResults->horizontalHeader()->setSortIndicator(col, order);
}
