#pragma once
// The guided tour of the designer: a balloon that points at one part of the window after another,
// with a Next button and a close button that ends the tour.
#include "platform/ui/form.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
namespace platform {
class THTMLabel;
}

// The close button's modal result: the tour ends.
constexpr int TourCloseResult = 11;

enum class TTourArrow { None, TopLeft, TopRight, BottomLeft, BottomRight };

// Where a balloon goes and how it looks.
struct TTourPlacement {
    QSize Size;
    QPoint Pos;                 // screen position of its top left
    TTourArrow Arrow = TTourArrow::None;
    int LabelTop = 41;
};

// Number of "<BR>" in a balloon text (any case).
int TourTextLines(const QString& html);
// The balloon's size for a text.
QSize TourBalloonSize(const QString& html);
// Placement of a balloon pointing at a target whose offset point lies at `p` on the screen;
// without a target it goes to (300, 200). The first form takes the size by lines of the text.
TTourPlacement PlaceTourBalloon(const QString& html, bool hasTarget, const QPoint& p, const QSize& target,
                                const QSize& screen);
TTourPlacement PlaceTourBalloon(const QSize& size, bool hasTarget, const QPoint& p, const QSize& target,
                                const QSize& screen);

class TFormTour : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormTour(QWidget* parent = nullptr);

    // Places and fills the balloon for a target (nullptr: no target) and its offset point. The
    // balloon takes its size by lines, larger where its title or text would not fit whole.
    void SetUpTourStep(QWidget* target, const QPoint& offset, const QString& html);
    TTourPlacement Placement() const { return placement_; }

protected:
    void FormClose() override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The controls, each with its object name.
    platform::THTMLabel* HTMLTourMessage = nullptr;
    QLabel* ArrowTL = nullptr;
    QLabel* ArrowTR = nullptr;
    QLabel* ArrowBL = nullptr;
    QLabel* ArrowBR = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnClose = nullptr;

    void hideArrows();
    int titleLeft() const;
    QSize fittedSize(const QSize& base, int labelTop) const;
    TTourPlacement placement_;
    QWidget* panel_ = nullptr;
    QLabel* title_ = nullptr;
};

// One step of the tour: the object name of the part of the designer shown, the offset and the text.
struct TTourStep {
    QString Target;
    QPoint Offset;
    QString Text;
};
const std::vector<TTourStep>& TourSteps();

// "Would you like to take a Tour..." answered Yes.
bool OfferTour();
// Runs the tour over the designer window's parts (found by object name); the closing notice
// follows also when the tour is closed early.
void TakeTour(QWidget* designer);
