#pragma once
// PaintBox1: the transparent drawing surface above the lake picture; the course drawing paints
// onto its image. A tap on it acts as the finger lets go, where it came down; a press held still
// is left to the window (its menu then takes the release). A second quick tap comes as a double
// click: a tap all the same.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <optional>

class TCoursePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TCoursePaintBox(QWidget* parent = nullptr);
    QImage& Image() { return image_; }
    void Clear();
    // The press under way is no tap (it was held for the window's menu).
    void ForgetPress() { pressedAt_.reset(); }

Q_SIGNALS:
    void tapped(const QPoint& at);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage image_;
    std::optional<QPoint> pressedAt_;   // a tap under way
};
