#pragma once
#include <QObject>
#include <QString>

class QBoxLayout;
class QImage;
class QLabel;
class QWidget;
namespace platform {
class TPanel;
}

// The course picture on the main window (the panel PnlCourse with its picture CourseMimic): small
// in its row under the programme, and after a tap large over the whole window, until the next tap
// puts it back in its place. It shows the published course, or the placeholder while there is none.
class TCoursePicture : public QObject {
    Q_OBJECT
public:
    // Its panel sits in `home`, a row of `body`; large, it lies over `window`.
    TCoursePicture(QWidget& window, QWidget& body, QBoxLayout& home);

    // The published course's picture; a missing file is said, one that cannot be read is logged.
    void Load(const QString& file);
    // The placeholder (a null image leaves the picture as it is).
    void ShowPlaceholder(const QImage& image);
    // Small to large, or back into its place.
    void Toggle();

Q_SIGNALS:
    // The picture took a tap (the press that reached the window is to start nothing else).
    void tapped();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget& window_;
    QWidget& body_;
    QBoxLayout& home_;
    platform::TPanel* panel_ = nullptr;
    QLabel* picture_ = nullptr;
    bool large_ = false;
};
