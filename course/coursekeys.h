#pragma once
// The course designer's on-screen keys: a tray over the lake with the form's keys (a number pad
// for the race number, start time and laps, the letter keys for the event name and the flights'
// classes) and a Done button. It shows while a field of the designer that takes typed text has
// the focus and goes when the focus moves on to anything else; it is no part of the published
// picture (it lies beside the design surface, not on it).
#include <QFrame>

class QPushButton;

namespace platform {
class TFormKeys;
}

class TCourseKeys : public QFrame {
    Q_OBJECT
public:
    // Keys for the fields of `designer`, shown over the bottom of `surface` (a child of it).
    TCourseKeys(QWidget* designer, QWidget* surface);

    // Whether a widget is a field the keys type into.
    static bool TakesText(const QWidget* w);
    // The keys put away and the field left (Done, or Enter in a field of the designer's own).
    void Done();

private:
    void focusMoved(QWidget* now);
    void place();

    // The controls: the keys ("FormKeys") and Done ("btnKeysDone").
    platform::TFormKeys* Keys = nullptr;
    QPushButton* btnDone = nullptr;
    QWidget* designer_;
    QWidget* surface_;
};
