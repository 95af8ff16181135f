#pragma once
// A window with two buttons, tapped one after the other by a timer while the code under test
// waits; what each tap did is recorded in the order it ran.
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace testsupport {

class TwoTaps {
public:
    TwoTaps()
    {
        second_->move(0, 60);
        window_.show();
        QObject::connect(first_, &QPushButton::clicked, [this] { Done << "first"; });
        QObject::connect(second_, &QPushButton::clicked, [this] { Done << "second"; });
    }
    // Both buttons are tapped once the event loop has turned for `afterMs`.
    void TapBothAfter(int afterMs)
    {
        QTimer::singleShot(afterMs, &window_, [this] {
            QTest::mouseClick(first_, Qt::LeftButton);
            QTest::mouseClick(second_, Qt::LeftButton);
        });
    }

    QStringList Done;

private:
    QWidget window_;
    QPushButton* first_ = new QPushButton("First", &window_);
    QPushButton* second_ = new QPushButton("Second", &window_);
};

} // namespace testsupport
