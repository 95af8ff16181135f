/*
 * Builds the course list's controls in four steps (start gate, list entries, THRU row, then the
 * bottom with the finish gate), mirrors the model into them, and lays them out by slot.
 * `buildBottom` sets the fonts of the start fields too, so it must run after `buildStart`. While
 * `ShowList` fills the controls from the model, `showing_` stops the controls' change signals from
 * being sent back as the officer's choices. One event filter turns taps on the gate panels, their
 * fields and the rounding-side labels into signals, and it also handles the THRU row's drag.
 * `ShowForPicture` and `ShowForDesigning` switch the look and layout between the published picture
 * and the designer.
 */
#include "course/courselistpanel.h"

#include "course/designercontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

using designer::Edit;
using designer::Panel;
using designer::ReadableFont;
using designer::TouchHeight;

namespace {
// Each slot a touch-high row, below the start panel and the "Course:" caption.
constexpr int SlotTop = 72;
constexpr int SlotHeight = TouchHeight;
// The start and finish panels: the caption (START, FINISH, as large as the list) and the gate's
// marks beside it.
constexpr int CaptionWidth = 64;
// The three gate fields sit 54 apart and are 52 wide, leaving a 2 px gap: they start at 66, 120
// and 174, and the last ends at 226, inside the 230 wide panel.
constexpr int GateEditLeft = 2 + CaptionWidth, GateEditWidth = 52, GateEditStep = 54;
const QColor ListColour(0xf0, 0xf0, 0xf0), MovingMarksColour(0xa0, 0xa0, 0xa0), GateColour(0x87, 0xce, 0xeb);

// A list combo as published: flat, without its frame and drop-down button.
const QString FlatCombo = QStringLiteral(
    "QComboBox { border: none; background: transparent; color: black; font-weight: bold; padding-left: 4px; } "
    "QComboBox::drop-down { width: 0px; border: none; } QComboBox::down-arrow { image: none; width: 0px; }");

// Slot 1 starts at SlotTop and each later slot is one SlotHeight lower: slot 3 is at 72 + 2 *
// TouchHeight. SlotAt is its inverse.
int SlotY(int slot) { return SlotTop + (slot - 1) * SlotHeight; }

// Index -1 leaves a combo with no current item. An empty entry gives -1, and so does a name that
// is not among the items. The entry is upper-cased first, so "a" finds the item "A".
int ItemOf(const QString& entry) { return entry.isEmpty() ? -1 : CourseListItems().indexOf(entry.toUpper()); }

// The gate's captioned panel with its three marks' fields.
QWidget* GatePanel(const char* name, const QString& caption, QWidget* parent, std::array<QLineEdit**, 3> edits,
                   std::array<const char*, 3> names)
{
    // The caller's field members are filled through the pointers in `edits`; edits[i] gets the
    // object name names[i].
    QWidget* p = Panel(name, parent, {0, 0, TCourseListPanel::Width, 50}, GateColour);
    auto* l = new QLabel(caption, p);
    l->setGeometry(2, 0, CaptionWidth, 50);
    l->setFont(ReadableFont(l->font()));
    for (int i = 0; i < 3; ++i)
        *edits[std::size_t(i)] = Edit(names[std::size_t(i)], p, {GateEditLeft + i * GateEditStep, 3, GateEditWidth, TouchHeight}, true);
    return p;
}
} // namespace

// The panel filters its own events so that a release on its bare background can be sent as
// `released`.
TCourseListPanel::TCourseListPanel(const TCourseModel& model, QWidget* surface) : QWidget(surface), model_(model)
{
    designer::DressPanel(this, "pnlCourseList", {Left, 2, Width, DesignerClientHeight - 4}, ListColour);
    installEventFilter(this);
    buildStart();
    buildEntries();
    buildThru();
    buildBottom();
}

void TCourseListPanel::buildStart()
{
    pnlCourseStart = GatePanel("pnlCourseStart", QStringLiteral("START"), this, {&LEStartFrom, &LEStartMid, &LEStartTo},
                               {"LEStartFrom", "LEStartMid", "LEStartTo"});
    // The centre mark's field stays hidden until ShowGates finds a start line that wants a centre
    // mark.
    LEStartMid->hide();
    // The panel and each of its fields send taps through eventFilter, which turns them into
    // startTapped.
    for (QWidget* w : {pnlCourseStart, static_cast<QWidget*>(LEStartFrom), static_cast<QWidget*>(LEStartMid),
                       static_cast<QWidget*>(LEStartTo)})
        w->installEventFilter(this);
}

void TCourseListPanel::buildEntries()
{
    auto* lblCourse = new QLabel(QStringLiteral("Course:"), this);
    lblCourse->setGeometry(4, 50, 100, SlotTop - 50);   // between the start panel and the first slot
    lblCourse->setFont(ReadableFont(lblCourse->font()));
    const QFont listFont = ReadableFont(font());

    // Entries are numbered from 1, so element 0 of LUMk and advDir stays null.
    for (int i = 1; i <= TCourseModel::ListEntries; ++i) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("LUMk") + QString::number(i));
        c->addItems(CourseListItems());
        // Adding items to an empty combo selects the first one; -1 clears it. The change signal is
        // connected only after this, so building the combo sends no choice.
        c->setCurrentIndex(-1);
        c->setMaxVisibleItems(12);
        // A cleared combo (index -1) sends an empty mark.
        connect(c, &QComboBox::currentIndexChanged, this, [this, i](int index) {
            if (!showing_)
                Q_EMIT entryChosen(i, index >= 0 ? CourseListItems().value(index) : QString());
        });
        LUMk[std::size_t(i)] = c;
        c->setFont(listFont);
        auto* d = new QLabel(this);
        d->setFont(listFont);
        d->setObjectName(QStringLiteral("advDir") + QString::number(i));
        d->setAlignment(Qt::AlignCenter);
        // A tap on this label is sent as roundingSideTapped with its name "advDir<i>".
        d->installEventFilter(this);
        advDir[std::size_t(i)] = d;
    }
}

void TCourseListPanel::buildThru()
{
    const QFont listFont = ReadableFont(font());
    pnlCourseGate = Panel("pnlCourseGate", this, {0, 0, Width, SlotHeight}, QColor(0xff, 0xff, 0xe0));
    pnlCourseGate->installEventFilter(this);
    pnlCourseGate->setCursor(Qt::SizeVerCursor);
    auto* lblThru = new QLabel(QStringLiteral("  THRU"), pnlCourseGate);
    lblThru->setGeometry(0, 0, CaptionWidth, SlotHeight);
    lblThru->setFont(ReadableFont(lblThru->font()));
    LUThruFrom = new QComboBox(pnlCourseGate);
    LUThruFrom->setObjectName(QStringLiteral("LUThruFrom"));
    LUThruTo = new QComboBox(pnlCourseGate);
    LUThruTo->setObjectName(QStringLiteral("LUThruTo"));
    for (QComboBox* c : {LUThruFrom, LUThruTo}) {
        c->setFont(listFont);
        c->addItems(CourseListItems());   // only real marks
        c->setCurrentIndex(-1);
        // Both ends are sent on every change; `toEnd` tells which combo changed.
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] {
            if (!showing_)
                Q_EMIT thruChosen(LUThruFrom->currentText(), LUThruTo->currentText(), c == LUThruTo);
        });
    }
    LUThruFrom->setGeometry(CaptionWidth + 2, 0, 78, SlotHeight);
    LUThruTo->setGeometry(CaptionWidth + 84, 0, 78, SlotHeight);
}

void TCourseListPanel::buildBottom()
{
    const QFont listFont = ReadableFont(font());
    pnlCourseBottom = Panel("pnlCourseBottom", this, {0, 0, Width, 100}, ListColour);
    pnlCourseFinish = GatePanel("pnlCourseFinish", QStringLiteral("FINISH"), pnlCourseBottom,
                                {&LEFinishFrom, &LEFinishTo, &LEFinishAfter}, {"LEFinishFrom", "LEFinishTo", "LEFinishAfter"});
    for (QWidget* w : {pnlCourseFinish, static_cast<QWidget*>(LEFinishFrom), static_cast<QWidget*>(LEFinishTo),
                       static_cast<QWidget*>(LEFinishAfter)})
        w->installEventFilter(this);
    // The fonts of all six gate fields are set here, including the start's, which buildStart must
    // have created first.
    for (QLineEdit* e : {LEStartFrom, LEStartMid, LEStartTo, LEFinishFrom, LEFinishTo, LEFinishAfter})
        e->setFont(listFont);
    btnDrawListCourse = designer::Button(QStringLiteral("Draw Course"), "btnDrawListCourse", pnlCourseBottom, {4, 53, 96, TouchHeight});
    cboxAddMidPoints = new QCheckBox(QStringLiteral("Add Start/Finish\nMidpoints"), pnlCourseBottom);
    cboxAddMidPoints->setObjectName(QStringLiteral("cboxAddMidPoints"));
    cboxAddMidPoints->setGeometry(102, 53, 126, TouchHeight);   // its two lines in full
    QFont small = cboxAddMidPoints->font();
    small.setPointSize(8);
    cboxAddMidPoints->setFont(small);
    connect(btnDrawListCourse, &QPushButton::clicked, this, &TCourseListPanel::drawTapped);
    connect(cboxAddMidPoints, &QCheckBox::clicked, this, &TCourseListPanel::midPointsClicked);
}

void TCourseListPanel::ShowList()
{
    // The setCurrentIndex calls below would otherwise send entryChosen and thruChosen for values
    // that came from the model.
    showing_ = true;
    for (int i = 1; i <= TCourseModel::ListEntries; ++i) {
        LUMk[std::size_t(i)]->setCurrentIndex(ItemOf(model_.List[std::size_t(i)]));
        QLabel* d = advDir[std::size_t(i)];
        const int st = model_.DirState[std::size_t(i)];
        // DirState 1 is a green "Starb'd", 2 is a red "Port"; any other value clears both the text
        // and the colour.
        d->setText(st == 1 ? QStringLiteral("Starb'd") : st == 2 ? QStringLiteral("Port") : QString());
        d->setStyleSheet(st == 1   ? QStringLiteral("background: #008000; color: white; font-weight: bold;")
                         : st == 2 ? QStringLiteral("background: #c00000; color: white; font-weight: bold;")
                                   : QString());
    }
    LUThruFrom->setCurrentIndex(ItemOf(model_.ThruFrom));
    LUThruTo->setCurrentIndex(ItemOf(model_.ThruTo));
    showing_ = false;
    LayOut();
}

void TCourseListPanel::ShowGates()
{
    const auto& s = model_.Gate(TGateName::Start);
    LEStartFrom->setText(s.MarkFrom);
    LEStartTo->setText(s.MarkTo);
    LEStartMid->setText(s.MarkSplit);
    LEStartMid->setVisible(s.WantCentreMark);
    const auto& f = model_.Gate(TGateName::Finish);
    LEFinishFrom->setText(f.MarkFrom);
    LEFinishTo->setText(f.MarkTo);
    LEFinishAfter->setText(f.MarkAfter);
    LEFinishAfter->setVisible(f.WantFinishAfter);
}

void TCourseListPanel::LayOut(bool withThru)
{
    // Without a THRU row the slot is past every entry (ListEntries + 2), so each entry keeps its
    // own slot.
    const int thru = withThru ? model_.ThruSlot() : TCourseModel::ListEntries + 2;
    pnlCourseGate->setVisible(withThru);
    // Example: a ListPanelHeight of 338 gives (338 - 198) / 28 = 5 visible entries. At least 4
    // entries are always shown.
    const int visible = std::max((model_.ListPanelHeight - 198) / 28, 4);
    for (int i = 1; i <= TCourseModel::ListEntries; ++i) {
        // Entries at or after the THRU slot move down one slot to make room for the row. With thru
        // 3, entries 1 and 2 stay in slots 1 and 2 and entry 3 goes to slot 4.
        const int slot = i < thru ? i : i + 1;
        const bool shown = i <= visible;
        LUMk[std::size_t(i)]->setGeometry(26, SlotY(slot), 80, SlotHeight);
        advDir[std::size_t(i)]->setGeometry(110, SlotY(slot), 112, SlotHeight);
        LUMk[std::size_t(i)]->setVisible(shown);
        advDir[std::size_t(i)]->setVisible(shown);
    }
    // The row never goes below the first slot after the visible entries.
    pnlCourseGate->move(0, SlotY(std::min(thru, visible + 1)));
    // While designing, Draw Course and the finish stay below the longest list, so that a list that
    // grows never moves them under a finger; the picture shows the finish right after the list.
    pnlCourseBottom->move(0, forPicture_ ? SlotY(visible + (withThru ? 2 : 1)) : SlotY(TCourseModel::ListEntries + 2));
}

void TCourseListPanel::ShowMode(bool creating)
{
    btnDrawListCourse->setEnabled(creating);
    designer::SetPanelColour(this, creating ? ListColour : MovingMarksColour);
}

void TCourseListPanel::ShowMidPoints(bool on) { cboxAddMidPoints->setChecked(on); }

// Example: y = 72 + 1.5 * SlotHeight gives slot 2. Heights above the first slot clamp to slot 1.
int TCourseListPanel::SlotAt(int y) { return std::max((y - SlotTop) / SlotHeight, 0) + 1; }

void TCourseListPanel::FocusFirstEntry() { LUMk[1]->setFocus(); }

void TCourseListPanel::FocusThru() { LUThruFrom->setFocus(); }

// Entries 1..ListEntries fill positions 0..ListEntries-1 (the null LUMk[0] is skipped), followed
// by the THRU row's two ends.
std::array<QComboBox*, 2 + TCourseModel::ListEntries> TCourseListPanel::combos() const
{
    std::array<QComboBox*, 2 + TCourseModel::ListEntries> out{};
    std::copy(LUMk.begin() + 1, LUMk.end(), out.begin());
    out[TCourseModel::ListEntries] = LUThruFrom;
    out[TCourseModel::ListEntries + 1] = LUThruTo;
    return out;
}

void TCourseListPanel::ShowForPicture(bool withThru)
{
    forPicture_ = true;
    btnDrawListCourse->hide();
    cboxAddMidPoints->hide();
    for (QComboBox* c : combos())
        c->setStyleSheet(FlatCombo);
    LayOut(withThru);
}

void TCourseListPanel::ShowForDesigning()
{
    forPicture_ = false;
    btnDrawListCourse->show();
    cboxAddMidPoints->show();
    for (QComboBox* c : combos())
        c->setStyleSheet(QString());
    // With the default argument, the THRU row is shown again while designing.
    LayOut();
}

bool TCourseListPanel::eventFilter(QObject* watched, QEvent* e)
{
    // The THRU row's presses, moves and releases go to the drag. Its other events fall through to
    // the checks below.
    if (watched == pnlCourseGate && thruEvent(e))
        return true;
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
        // A part with a command of its own takes the whole tap, its press too: it is never the
        // window's press held for its menu.
        if (takesTap(watched)) {
            if (e->type() == QEvent::MouseButtonRelease)
                tapped(watched);
            return true;
        }
        // Only the panel's own release counts here; taps on controls that are not filtered never
        // reach this method.
        if (e->type() == QEvent::MouseButtonRelease && watched == this)
            Q_EMIT released();
    }
    return QWidget::eventFilter(watched, e);
}

bool TCourseListPanel::takesTap(QObject* part) const
{
    return part == pnlCourseStart || part == pnlCourseFinish || part == LEStartFrom || part == LEStartMid ||
           part == LEStartTo || part == LEFinishFrom || part == LEFinishTo || part == LEFinishAfter ||
           part->objectName().startsWith(QStringLiteral("advDir"));
}

void TCourseListPanel::tapped(QObject* part)
{
    // The fields are children of their gate panel, so a tap on a field counts as a tap on its
    // gate.
    if (part == pnlCourseStart || part->parent() == pnlCourseStart)
        Q_EMIT startTapped();
    else if (part == pnlCourseFinish || part->parent() == pnlCourseFinish)
        Q_EMIT finishTapped();
    else
        Q_EMIT roundingSideTapped(part->objectName());
}

bool TCourseListPanel::thruEvent(QEvent* e)
{
    // Dragged up and down the list with the finger or mouse; let go, it takes a slot. The press
    // is the drag's.
    if (e->type() == QEvent::MouseButtonPress)
        return true;
    if (e->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->buttons() & Qt::LeftButton)
            pnlCourseGate->move(0, pnlCourseGate->mapToParent(me->position().toPoint()).y() - SlotHeight / 2);
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        // The height is sent in panel coordinates. The row itself is not snapped to a slot here;
        // it stays where it was dragged.
        Q_EMIT thruDropped(pnlCourseGate->mapToParent(me->position().toPoint()).y());
        return true;
    }
    return false;
}
