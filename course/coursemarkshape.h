#pragma once
// TMarkShape: one mark of the designer on the lake or in the mark park, drawn from its record in
// the course model. A press while a course is being made tells the designer; a drag carries the
// mark (MarkMime) to where it is let go.
#include <QMargins>
#include <QPainterPath>
#include <QString>
#include <QWidget>
#include <optional>

class QMimeData;

class TCourseModel;

class TMarkShape : public QWidget {
    Q_OBJECT
public:
    TMarkShape(const TCourseModel& model, int index, QWidget* parent);
    int Index;
    // Room round a mark so that a finger can take it: the widget is at least 44 x 44.
    static QMargins TouchPad(const QSize& mark);
    // The letters on a mark of that size: bold and large enough to read on the touch screen in
    // daylight and on the notice screen.
    static QFont LetterFont(QFont base, const QSize& mark);
    // The letters' outline in the mark's own coordinates: centred, and narrowed where they would
    // reach past the inside of the ring ("D1" on a small Dan mark).
    static QPainterPath LetterPath(const QFont& font, const QString& text, const QSize& mark);
    static constexpr int RingWidth = 3;

Q_SIGNALS:
    // Pressed while a course is being made: the mark is the course's next point.
    void pressedForCourse(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    const TCourseModel& model_;
    QPoint pressPos_;
    bool pressed_ = false;
};

// The drag's data: "<mark index> <grab x> <grab y>", the grab offset inside the mark itself.
inline const QString MarkMime = QStringLiteral("application/x-course-mark");

// A mark's drag: the mark and where it was taken.
struct TMarkDrag {
    int Index;
    QPoint Grab;
};
// The data of a mark's drag (the drag takes it over), and the drag read back from data (none for
// other data).
QMimeData* MarkDragData(const TMarkDrag& drag);
std::optional<TMarkDrag> ReadMarkDrag(const QMimeData& data);
