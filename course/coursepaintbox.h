#pragma once
// PaintBox1: the transparent drawing surface above the lake picture; the course drawing paints
// onto its image.
#include <QImage>
#include <QWidget>

class TCoursePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TCoursePaintBox(QWidget* parent = nullptr);
    QImage& Image() { return image_; }
    void Clear();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage image_;
};
