/*
 * Implements the wind compass dialog: a hand-painted rose, a spin box turned only by its arrows,
 * and a combo box of suggested course names. Each of the three inputs passes through SnapHeading
 * and then updates the other two, and syncing_ stops the spin box's own valueChanged from
 * re-entering. FormActivate refreshes the names from the data module when its connection is open,
 * falling back to the built-in list on an exception. FormCloseQuery lets Load close the dialog
 * only once a name is chosen, and keeps that name for SuggestedCourseName.
 */
#include "course/coursecompassfrm.h"
#include "platform/ui/buttons.h"

#include "course/core/data5.h"
#include "platform/ui/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace {
constexpr double Pi = std::numbers::pi;
constexpr int TouchHeight = platform::MinTouchHeight;

// A spin box whose value changes only by its arrows (no typing).
class TSpinNoTyping : public QSpinBox {
public:
    explicit TSpinNoTyping(QWidget* parent) : QSpinBox(parent)
    {
        lineEdit()->setReadOnly(true);
        lineEdit()->setAlignment(Qt::AlignCenter);
        // The arrows are the only way to turn the wind: each a finger's size, down on the left
        // and up on the right, instead of two half-height arrows stacked on the right.
        setStyleSheet(QStringLiteral(
            "QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: center left; width: 44px; height: 44px; }"
            "QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: center right; width: 44px; height: 44px; }"));
    }
};
} // namespace

int SnapHeading(int a)
{
    // Integer division truncates toward zero, so negative values round up: -15 becomes 345, -7
    // becomes 0, 375 becomes 15, and 360 stays 360.
    int n = (a / 15) * 15;
    while (n < 0)
        n += 360;
    while (n > 360)
        n -= 360;
    return n;
}

int HeadingFromCourseName(const QString& name)
{
    // Only the length and the three characters from index 7 are checked, so "Course 090-2" gives
    // 90; a parsed value above 360 is wrapped, so 450 gives 90.
    if (name.size() != 12)
        return 0;
    bool ok = false;
    int h = name.mid(7, 3).toInt(&ok);
    if (!ok)
        return 0;
    while (h > 360)
        h -= 360;
    return h;
}

// ---------------------------------------------------------------------------------------------

TCompassRose::TCompassRose(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Compass")); }

void TCompassRose::mouseReleaseEvent(QMouseEvent* e)
{
    // A release at or left of the horizontal middle turns by -15, and one right of it by +15.
    Q_EMIT clicked(e->position().x() <= width() / 2 ? -15 : 15);
}

void TCompassRose::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rose is drawn in a square with the smaller side, anchored at the top left.
    const int w = std::min(width(), height());
    p.fillRect(rect(), QColor(0x1d, 0x4f, 0x86));
    p.setPen(QPen(Qt::black, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w, w);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QRect(QPoint(10, 10), QPoint(w - 10, w - 10)));
    const QPoint c(w / 2, w / 2);
    const double r = w / 2 - 10;
    // With sin for x and cos for y, angle 0 points straight down the screen; each of the 24 ticks
    // is 15 degrees apart.
    const double o = CompassOrientation * Pi / 180.0;
    for (int k = 0; k < 24; ++k) {
        const double q = o + k * Pi / 12;
        p.drawLine(QPoint(int(c.x() + 0.9 * r * std::sin(q)), int(c.y() + 0.9 * r * std::cos(q))),
                   QPoint(int(c.x() + r * std::sin(q)), int(c.y() + r * std::cos(q))));
    }
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    p.setFont(f);
    const QStringList labels = {" N ", "NE", " E ", "SE", " S ", "SW", "W", "NW"};
    const QFontMetrics fm(f);
    for (int i = 0; i < labels.size(); ++i) {
        // Labels are 45 degrees apart, starting at o + π; with orientation 180, N lands at the
        // bottom and S at the top, matching the lake picture.
        const double a = o + Pi - i * Pi / 4;
        const double tw = fm.horizontalAdvance(labels[i]), th = fm.height();
        // d is the distance from the centre to the text's top-left corner: 0.8r plus half the text
        // height outward, and half its width sideways. Adding asin to the angle centres the text
        // on its radial line.
        const double d = std::sqrt(std::pow(th / 2 + 0.8 * r, 2) + std::pow(tw / 2, 2));
        const double b = std::asin((tw / 2) / d) + a;
        p.save();
        p.translate(std::trunc(d * std::sin(b) + w / 2.0), std::trunc(d * std::cos(b) + w / 2.0));
        // Each label is rotated to follow its angle, with the turn truncated to tenths of a
        // degree.
        p.rotate(-std::trunc((a / Pi + 1) * 1800) / 10.0);
        p.drawText(QPointF(0, fm.ascent()), labels[i]);   // the point is the text's top left
        p.restore();
    }
    // Needle: the lime half points at the heading on this rose.
    const double x = (Heading - CompassOrientation) * Pi / 180.0 - Pi / 2;
    const double b = x + Pi / 2;
    // The two base corners lie 10 pixels either side of the centre, at right angles to the needle.
    const QPointF b1(int(c.x() + 10 * std::cos(b)), int(c.y() + 10 * std::sin(b)));
    const QPointF b2(int(c.x() - 10 * std::cos(b)), int(c.y() - 10 * std::sin(b)));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 255, 0));
    p.drawPolygon(QPolygonF({b1, b2, QPointF(c.x() + r * std::cos(x), c.y() + r * std::sin(x))}));
    p.setBrush(Qt::gray);
    p.drawPolygon(QPolygonF({b1, b2, QPointF(c.x() - r * std::cos(x), c.y() - r * std::sin(x))}));
}

// ---------------------------------------------------------------------------------------------

QStringList TCompassForm::BuiltInCourseNames()
{
    // Built-in names come every 30 degrees, with a second variant for 090 and for 180.
    return {"Course 000-1", "Course 030-1", "Course 060-1", "Course 090-1", "Course 090-2",
            "Course 120-1", "Course 150-1", "Course 180-1", "Course 180-2", "Course 210-1",
            "Course 240-1", "Course 270-1", "Course 300-1", "Course 330-1"};
}

TCompassForm::TCompassForm(TDM5* dm5, QWidget* parent) : TForm(parent), dm5_(dm5)
{
    setObjectName(QStringLiteral("CompassForm"));
    SetCaption(QStringLiteral("Wind Direction"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Compass = new TCompassRose(this);
    Compass->setGeometry(2, 2, 232, 232);
    auto* lblDir = new QLabel(QStringLiteral("Direction"), this);
    lblDir->setGeometry(8, 242, 90, TouchHeight);
    spinDirection = new TSpinNoTyping(this);
    spinDirection->setObjectName(QStringLiteral("spinDirection"));
    // Stepping down from 0 reaches -15 and up from 360 reaches 375; SpinChanged snaps these to 345
    // and 15.
    spinDirection->setRange(-15, 375);   // one step beyond either end, snapped back round
    spinDirection->setSingleStep(15);
    spinDirection->setValue(180);
    spinDirection->setGeometry(100, 242, 129, TouchHeight);
    auto* lblCourses = new QLabel(QStringLiteral("Available Courses"), this);
    lblCourses->setGeometry(8, 292, 220, 20);
    LUSuggestedCourseNames = new QComboBox(this);
    LUSuggestedCourseNames->setObjectName(QStringLiteral("LUSuggestedCourseNames"));
    LUSuggestedCourseNames->addItems(BuiltInCourseNames());
    // No name is preselected, so FormCloseQuery refuses Load until one is chosen.
    LUSuggestedCourseNames->setCurrentIndex(-1);
    LUSuggestedCourseNames->setGeometry(8, 314, 221, TouchHeight);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(8, 366, 100, TouchHeight);
    btnLoad = new QPushButton(QStringLiteral("LOAD COURSE"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setDefault(true);
    btnLoad->setGeometry(116, 366, 113, TouchHeight);
    setFixedSize(237, 418);

    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(platform::mrCancel); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { SetModalResult(platform::mrOk); });
    connect(Compass, &TCompassRose::clicked, this, [this](int dx) { RoseClicked(dx); });
    // syncing_ is true only while SyncSpinToHeading sets the value, so programmatic changes do not
    // loop back into SpinChanged.
    connect(spinDirection, &QSpinBox::valueChanged, this, [this](int v) {
        if (!syncing_)
            SpinChanged(v);
    });
    connect(LUSuggestedCourseNames, &QComboBox::textActivated, this, [this](const QString& n) { NameChosen(n); });
}

void TCompassForm::SetHeadingAndRepaint(int a)
{
    fHeading = SnapHeading(a);
    Compass->Heading = fHeading;
    // The orientation is copied as well, so the rose repaints with what FormActivate set.
    Compass->CompassOrientation = fCompassOrientation;
    Compass->update();
}

void TCompassForm::SyncSpinToHeading(int a)
{
    fHeading = SnapHeading(a);
    if (spinDirection->value() != fHeading) {
        syncing_ = true;
        spinDirection->setValue(fHeading);
        syncing_ = false;
    }
}

void TCompassForm::SyncNameToHeading(int a)
{
    fHeading = SnapHeading(a);
    // 360 is written as "000", and other headings get three digits, for example 90 becomes "090".
    const QString s = fHeading == 360 ? QStringLiteral("000") : QStringLiteral("%1").arg(fHeading, 3, 10, QChar('0'));
    if (LUSuggestedCourseNames->currentText().contains(s))
        return;   // another variant for this heading stays chosen
    // The match ignores case; a heading with no "-1" name, such as 45, gives index -1 and clears
    // the choice.
    const int i = LUSuggestedCourseNames->findText(QStringLiteral("course ") + s + "-1", Qt::MatchFixedString);
    LUSuggestedCourseNames->setCurrentIndex(i);
}

void TCompassForm::NameChosen(const QString& name)
{
    // A name that does not parse gives heading 0.
    fHeading = HeadingFromCourseName(name);
    SyncSpinToHeading(fHeading);
    SetHeadingAndRepaint(fHeading);
}

void TCompassForm::SpinChanged(int value)
{
    const int snapped = SnapHeading(value);
    SyncSpinToHeading(snapped);
    SetHeadingAndRepaint(snapped);
    SyncNameToHeading(snapped);
}

void TCompassForm::RoseClicked(int dx)
{
    // The heading moves ±15 from its current value and is snapped, so a step past 0 or 360 wraps
    // round.
    SetHeadingAndRepaint(fHeading + dx);
    SyncSpinToHeading(fHeading);
    SyncNameToHeading(fHeading);
}

void TCompassForm::FormShow() {}

void TCompassForm::FormActivate()
{
    // Without a data module or an open connection, the list from before is kept.
    if (dm5_ && dm5_->DB5.isConnected()) {
        QStringList names;
        try {
            dm5_->LoadSuggestedCourseNames(names);
        } catch (const std::exception& e) {
            platform::ShowMessage(QStringLiteral("Suggested course names could not be loaded: ") + QString::fromUtf8(e.what()));
            names = BuiltInCourseNames();
        }
        LUSuggestedCourseNames->clear();
        LUSuggestedCourseNames->addItems(names);
        LUSuggestedCourseNames->setCurrentIndex(-1);
    }
    // These are reset on every activation, so the rose always opens with south at the top.
    fNeedleIncrement = 15;
    fCompassOrientation = 180.0;
    spinDirection->setSingleStep(15);
    SyncSpinToHeading(fHeading);
    SetHeadingAndRepaint(fHeading);
    SyncNameToHeading(fHeading);
    Tag = 1;
}

bool TCompassForm::FormCloseQuery()
{
    // Cancel and the close box always close; only loading needs a course.
    if (ModalResult() != platform::mrOk)
        return true;
    if (LUSuggestedCourseNames->currentText().isEmpty()) {
        platform::ShowMessage(QStringLiteral("Please select a course!"));
        return false;
    }
    // The name is stored only when the dialog closes with OK and a name is chosen.
    fSuggestedCourseName = LUSuggestedCourseNames->currentText();
    return true;
}
