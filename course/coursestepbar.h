#pragma once
// AdvSteps: the designer's step bar along the bottom of the lake. One button per step of building
// a course; the step the officer is at shows its caption and is pressed, the others their
// number. A tap on a step asks the designer to go to it.
#include <QWidget>

#include <vector>

class QPushButton;

class TCourseStepBar : public QWidget {
    Q_OBJECT
public:
    explicit TCourseStepBar(QWidget* surface);

    static constexpr int StepCount = 9;
    // The bar at `step` (0 .. StepCount - 1).
    void ShowStep(int step);

Q_SIGNALS:
    void stepTapped(int step);

private:
    std::vector<QPushButton*> steps_;   // "AdvStep1" ...
};
