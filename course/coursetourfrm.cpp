/*
 * Runs the designer's guided tour. TakeTour walks the fixed step list, finds each target in the
 * designer by object name, and has a single TFormTour balloon set itself up and run modally for
 * it. The close button's TourCloseResult stops the loop, while Next, a tap on the text or a tap on
 * the balloon moves on. PlaceTourBalloon picks the arrow corner and the side the balloon opens to
 * from the screen quarter of the target point, then clamps the balloon onto the screen.
 * SetUpTourStep enlarges the balloon until its title and text fit, then lays the content out for
 * the final size.
 */
#include "course/coursetourfrm.h"

#include "course/msgdialogutils.h"
#include "platform/ui/htmlabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace {

// In resizeEvent the arrow pixmaps overhang the balloon by 8 pixels at the sides and 4 at the top
// or bottom.
constexpr int ArrowWidth = 69, ArrowHeight = 58;
// The text's margins, the room kept for the close button right of the title and for the Next
// button below the text.
constexpr int LabelLeft = 8, LabelRight = 10, CloseRoom = 52, ButtonRoom = 56;
constexpr int MaxFittedWidth = 480;

// The gradient panel with rounded corners that carries the balloon's content.
class TTourPanel : public QWidget {
public:
    explicit TTourPanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("AdvSP1")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height());
        // Dark enough blues for white text to keep its contrast.
        g.setColorAt(0, QColor(0x12, 0x2e, 0x6b));
        g.setColorAt(1, QColor(0x1f, 0x4e, 0xa0));
        QPainterPath path;
        // The 1-pixel inset keeps the 2-pixel outline inside the widget; the corner radius is 15.
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
        p.fillPath(path, g);
        p.setPen(QPen(QColor(0xbf, 0xd4, 0xf5), 2));
        p.drawPath(path);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The panel fills the tour form, so window() is that form; if the cast fails, the tap does
        // nothing.
        if (auto* tour = qobject_cast<TFormTour*>(window()))
            tour->SetModalResult(platform::mrOk);
        e->accept();
    }
};

// An arrow pointing into one corner of the balloon.
QPixmap ArrowPicture(TTourArrow corner)
{
    QPixmap pm(ArrowWidth, ArrowHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn pointing to the top left, then mirrored.
    QPolygonF arrow({QPointF(4, 4), QPointF(34, 10), QPointF(24, 18), QPointF(60, 50), QPointF(50, 54),
                     QPointF(18, 24), QPointF(10, 34)});
    QTransform t;
    const bool right = corner == TTourArrow::TopRight || corner == TTourArrow::BottomRight;
    const bool bottom = corner == TTourArrow::BottomLeft || corner == TTourArrow::BottomRight;
    t.translate(right ? ArrowWidth : 0, bottom ? ArrowHeight : 0);
    // Mirroring maps x to 69 - x and y to 58 - y; for example, the tip (4, 4) becomes (65, 4) for
    // TopRight and (65, 54) for BottomRight.
    t.scale(right ? -1 : 1, bottom ? -1 : 1);
    p.setTransform(t);
    p.setPen(QPen(QColor(0x12, 0x2e, 0x6b), 2));
    p.setBrush(QColor(0xff, 0xd8, 0x3a));
    p.drawPolygon(arrow);
    return pm;
}

QPixmap ClosePicture()
{
    QPixmap pm(28, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(6, 6, 22, 22);
    p.drawLine(22, 6, 6, 22);
    return pm;
}

} // namespace

// Only the exact four-character tag counts, in any case; forms such as <br/> are not counted.
int TourTextLines(const QString& html) { return int(html.count(QStringLiteral("<BR>"), Qt::CaseInsensitive)); }

QSize TourBalloonSize(const QString& html)
{
    // 0 or 1 tags give 260 × 150, 2 or 3 give 300 × 200, more give 380 × 230; the Flights step's
    // text has 3, so it gets 300 × 200.
    const int lines = TourTextLines(html);
    if (lines < 2)
        return {260, 150};
    if (lines <= 3)
        return {300, 200};
    return {380, 230};
}

TTourPlacement PlaceTourBalloon(const QString& html, bool hasTarget, const QPoint& p, const QSize& target,
                                const QSize& screen)
{
    return PlaceTourBalloon(TourBalloonSize(html), hasTarget, p, target, screen);
}

TTourPlacement PlaceTourBalloon(const QSize& size, bool hasTarget, const QPoint& p, const QSize& target,
                                const QSize& screen)
{
    TTourPlacement out;
    out.Size = size;
    // Without a target, Arrow stays None and LabelTop keeps its default of 41.
    if (!hasTarget) {
        out.Pos = {300, 200};
        return out;
    }
    const int w = out.Size.width(), h = out.Size.height();
    const bool leftHalf = p.x() < screen.width() / 2;
    const bool topHalf = p.y() < screen.height() / 2;
    // In the left half the balloon starts at the target's horizontal middle and opens rightwards;
    // in the right half its right edge sits there. In the top half it opens 5 pixels below the
    // target, otherwise it ends 2 pixels above p. Example: screen 1280 × 720, p (100, 100), target
    // 80 × 30, size 300 × 200 gives (140, 135) with TopLeft.
    const int x = leftHalf ? p.x() + target.width() / 2 : p.x() - w + target.width() / 2;
    const int y = topHalf ? p.y() + target.height() + 5 : p.y() - h - 2;
    if (leftHalf && topHalf)
        out.Arrow = TTourArrow::TopLeft;
    else if (leftHalf)
        out.Arrow = TTourArrow::BottomLeft;
    else if (topHalf)
        out.Arrow = TTourArrow::TopRight;
    else
        out.Arrow = TTourArrow::BottomRight;
    // Text starts below an arrow on top (58), otherwise at 32, below the title.
    out.LabelTop = topHalf ? ArrowHeight : 32;
    // Negative positions clamp to 0, and an overflowing balloon is pulled back 10 pixels short of
    // the edge. Example: screen width 800, x 440, w 380: 820 ≥ 800, so left = 800 - 380 - 10 =
    // 410.
    const int left = x <= 0 ? 0 : x + w < screen.width() ? x : screen.width() - w - 10;
    const int top = y <= 0 ? 0 : y + h < screen.height() ? y : screen.height() - h - 10;
    out.Pos = {left, top};
    return out;
}

// ---------------------------------------------------------------------------------------------

TFormTour::TFormTour(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormTour"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The transparent window background lets the panel's rounded corners show without a square
    // behind them.
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(260, 150);
    Tag = 200;
    resize(260, 160);

    panel_ = new TTourPanel(this);
    title_ = new QLabel(QStringLiteral("Course Designer Help Tour"), panel_);
    title_->setObjectName(QStringLiteral("lblTourTitle"));
    title_->setStyleSheet(QStringLiteral("color: white;"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);   // measured when the balloon is sized
    // Taps on the title pass through to the panel, which advances the tour.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);

    HTMLTourMessage = new platform::THTMLabel(panel_);
    HTMLTourMessage->setObjectName(QStringLiteral("HTMLTourMessage"));
    HTMLTourMessage->setWordWrap(true);
    HTMLTourMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HTMLTourMessage->setStyleSheet(QStringLiteral("color: white;"));
    // A tap on the text advances, like Next.
    HTMLTourMessage->OnClick = [this](QObject*) { SetModalResult(platform::mrOk); };

    auto arrow = [this](const char* name, TTourArrow corner) {
        auto* l = new QLabel(panel_);
        l->setObjectName(QString::fromLatin1(name));
        l->setPixmap(ArrowPicture(corner));
        l->resize(ArrowWidth, ArrowHeight);
        // Each arrow stays hidden until SetUpTourStep shows the one for its placement.
        l->hide();
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    ArrowTL = arrow("ArrowTL", TTourArrow::TopLeft);
    ArrowTR = arrow("ArrowTR", TTourArrow::TopRight);
    ArrowBL = arrow("ArrowBL", TTourArrow::BottomLeft);
    ArrowBR = arrow("ArrowBR", TTourArrow::BottomRight);

    btnNext = new QPushButton(QStringLiteral("Next"), panel_);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    connect(btnNext, &QPushButton::clicked, this, [this] { SetModalResult(platform::mrOk); });
    btnClose = new QPushButton(panel_);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setIcon(ClosePicture());
    btnClose->setIconSize(QSize(28, 28));
    btnClose->setFlat(true);
    btnClose->setToolTip(QStringLiteral("Close the tour"));
    // TakeTour stops on this result.
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(TourCloseResult); });
    hideArrows();
}

void TFormTour::resizeEvent(QResizeEvent* e)
{
    TForm::resizeEvent(e);
    const int w = width(), h = height();
    panel_->setGeometry(0, 0, w, h);
    // The title runs from titleLeft to CloseRoom short of the right edge, leaving the close button
    // clear.
    title_->setGeometry(titleLeft(), 8, w - titleLeft() - CloseRoom, 24);
    ArrowTL->move(-8, -4);
    ArrowTR->move(w - ArrowWidth + 8, -4);
    ArrowBL->move(-8, h - ArrowHeight + 4);
    ArrowBR->move(w - ArrowWidth + 8, h - ArrowHeight + 4);
    // Touch-sized buttons: Next at the bottom right, close at the top right.
    btnNext->setGeometry(w - 100 - 12, h - 44 - 8, 100, 44);
    btnClose->setGeometry(w - 44 - 4, 4, 44, 44);
    // The text runs from LabelTop to ButtonRoom above the bottom, never under 20 tall; for
    // example, h 200 with LabelTop 58 gives 200 - 58 - 56 = 86.
    HTMLTourMessage->setGeometry(LabelLeft, placement_.LabelTop, w - LabelLeft - LabelRight,
                                 std::max(h - placement_.LabelTop - ButtonRoom, 20));
}

int TFormTour::titleLeft() const
{
    // Clear of the top-left arrow when it shows.
    return placement_.Arrow == TTourArrow::TopLeft ? ArrowWidth - 8 : 16;
}

QSize TFormTour::fittedSize(const QSize& base, int labelTop) const
{
    // The text and the title are shown whole: the balloon grows wider first (up to
    // MaxFittedWidth), then taller, from its size by lines.
    const int titleWidth = title_->fontMetrics().horizontalAdvance(title_->text()) + 2;
    // The width is at least the title row: titleLeft, the title's width and CloseRoom.
    int w = std::max(base.width(), titleLeft() + titleWidth + CloseRoom);
    auto heightFor = [&](int width) {
        return std::max(base.height(), labelTop + HTMLTourMessage->heightForWidth(width - LabelLeft - LabelRight) + ButtonRoom);
    };
    // The width grows in steps of 40 while the text needs more than max(base height, 230), and
    // stops at 480. From 260 that runs 300, 340 and so on to 460, then 480. The height at the
    // final width is returned with no cap, so the text always fits.
    while (heightFor(w) > std::max(base.height(), 230) && w < MaxFittedWidth)
        w = std::min(w + 40, MaxFittedWidth);
    return {w, heightFor(w)};
}

void TFormTour::hideArrows()
{
    for (QLabel* a : {ArrowTL, ArrowTR, ArrowBL, ArrowBR})
        a->hide();
}

void TFormTour::SetUpTourStep(QWidget* target, const QPoint& offset, const QString& html)
{
    hideArrows();
    HTMLTourMessage->SetHTMLText(html);
    QSize screen(1280, 720);
    // The target's screen is used, else the primary screen, else 1280 × 720.
    if (QScreen* s = target && target->screen() ? target->screen() : QGuiApplication::primaryScreen())
        screen = s->geometry().size();
    const QPoint p = target ? target->mapToGlobal(offset) : QPoint();
    const QSize targetSize = target ? target->size() : QSize();
    // Where it points decides the arrow and where the text begins; the text then decides the size.
    placement_ = PlaceTourBalloon(html, target != nullptr, p, targetSize, screen);
    placement_ = PlaceTourBalloon(fittedSize(TourBalloonSize(html), placement_.LabelTop), target != nullptr, p,
                                  targetSize, screen);
    switch (placement_.Arrow) {
    case TTourArrow::TopLeft: ArrowTL->show(); break;
    case TTourArrow::TopRight: ArrowTR->show(); break;
    case TTourArrow::BottomLeft: ArrowBL->show(); break;
    case TTourArrow::BottomRight: ArrowBR->show(); break;
    case TTourArrow::None: break;
    }
    setGeometry(QRect(placement_.Pos, placement_.Size));
    resize(placement_.Size);
    // Placing the balloon at the same size does not resize it: lay the content out again.
    QResizeEvent re(size(), size());
    resizeEvent(&re);
}

void TFormTour::FormClose()
{
    hideArrows();
    hide();
}

void TFormTour::mouseReleaseEvent(QMouseEvent* e)
{
    // A tap that reaches the form itself also advances.
    SetModalResult(platform::mrOk);
    e->accept();
}

// ---------------------------------------------------------------------------------------------

const std::vector<TTourStep>& TourSteps()
{
    // Built once; the list's order is the tour's order, and each target name is looked up with
    // findChild.
    static const std::vector<TTourStep> steps = {
        {QStringLiteral("MarkY"), {0, 0},
         QStringLiteral("<B>Position the Course Marks:</B><BR>The first step (optional) is to adjust the Marks on the "
                        "lake, using the mouse to Drag'N'Drop them to preferred positions.")},
        {QStringLiteral("lblMarkPark"), {20, 40},
         QStringLiteral("<B>Dan Marks:</B> To add a Dan, drag it from the \"Mark Park\" to the lake. <BR> You can also "
                        "drag marks <U>from the lake</U>  to store them in the MarkPark!")},
        {QStringLiteral("btnFlightInfoOK"), {0, 0},
         QStringLiteral("<B>Flights:</B> To split/unsplit a flight, click a Flight <U>number.</U><BR> To change the "
                        "classes: click a cell, edit the text as required.<BR><BR> Flight Info OK? then click the "
                        "button!")},
        {QStringLiteral("btnRaceInfoOK"), {0, 0},
         QStringLiteral("<B>Race Info</B> - Check the Event Name & Race number. Set the start time and number of laps, "
                        "then click the \"Race Info OK\" button.")},
        {QStringLiteral("LEStartFrom"), {-10, 0},
         QStringLiteral("<B>\"The Course List\":</B><BR><BR>Click to <B>add a Start Line.</B><BR><BR> Then <B>add "
                        "Course Marks</B> <BR>- Either type Mark letters into the list <B>OR</B> click each Mark on "
                        "the lake in turn.")},
        {QStringLiteral("LEFinishFrom"), {-10, 0},
         QStringLiteral("<B>Add the Finish line.</B> Click on the panel to set the marks. (Default is SAME as the "
                        "start line)")},
        {QStringLiteral("pnlCourseGate"), {-10, 0},
         QStringLiteral("<B>(optional) add a THRU gate</B><BR> (e.g. A-H). Drag to move it into the correct position "
                        "in the list.")},
        {QStringLiteral("btnDrawListCourse"), {-10, 15},
         QStringLiteral("Finally, click \"<B>Draw Course</B>\" to create a nice curvy course!<BR><B>Add Start/Finish "
                        "Midpoints</B>? - click it to see ... you may prefer this? )")},
        {QStringLiteral("AdvSteps"), {0, 0},
         QStringLiteral("<B>\"Help Steps\"</B> bar gives reminders for each step.<BR> You can click on a step at any "
                        "time")},
        {QStringLiteral("btnSuggestCourse"), {0, 0},
         QStringLiteral("<B>Suggest Course:</B> If you are new to race managment, this can suggest a course (for a "
                        "given wind direction)<BR> <I>If you don't like it, click \"more\" and then \"Reset Course\" "
                        "to clear it away!!</I>)")},
        {QStringLiteral("btnPublishCourse"), {0, 0},
         QStringLiteral("<B>PUBLISH COURSE:</B><BR><BR>When all course parts are complete, <B>click the \"Publish "
                        "Course\"</B> button to display the course on the club \"Course\" screen downstairs.")},
        {QStringLiteral("BitBtnMore"), {0, 0},
         QStringLiteral("If you are feeling confident, <B>click \"More\"</B> and see the \"advanced\" buttons on the "
                        "right!<BR><BR>NOTE: You can view this \"Welcome Tour\" again at any time by clicking the "
                        "<B>Menu \"Help\"</B> option at the top of the screen")},
    };
    return steps;
}

bool OfferTour()
{
    return AskYesNoDlg(QStringLiteral("Would you like to take a Tour \\rof the main parts of this app?"),
                       platform::mbYes) == platform::mrYes;
}

void TakeTour(QWidget* designer)
{
    {
        // The inner scope destroys the balloon before the closing notice appears.
        TFormTour balloon(designer);
        for (const auto& step : TourSteps()) {
            // An unmatched name gives a null target, so that step's balloon goes to (300, 200)
            // with no arrow.
            QWidget* target = designer ? designer->findChild<QWidget*>(step.Target) : nullptr;
            balloon.SetUpTourStep(target, step.Offset, step.Text);
            // Every other result moves on to the next step.
            if (balloon.ShowModal() == TourCloseResult)
                break;
        }
    }
    ShowNoticeDlg(QStringLiteral("Now follow the Help bar steps and create your course!"));
}
