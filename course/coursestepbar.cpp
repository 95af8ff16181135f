/*
 * Builds a row of StepCount checkable buttons, one per course-building step, and emits stepTapped
 * with the zero-based index of a clicked button. The buttons get no text or size until ShowStep.
 * ShowStep gives the current step its caption and the wide slot, and every other step its number
 * in a narrow slot.
 */
#include "course/coursestepbar.h"

#include "course/designercontrols.h"

#include <QPushButton>
#include <array>

namespace {
constexpr int BarWidth = 612, NumberWidth = 50, Gap = 2;
// The step at hand takes what the other steps' numbers leave of the bar.
constexpr int CaptionWidth = BarWidth - (TCourseStepBar::StepCount - 1) * (NumberWidth + Gap);

constexpr std::array<const char*, TCourseStepBar::StepCount> StepCaptions = {
    "Move Marks (optional)", "Set Start Line",         "Add Course Marks",  "(THRU gate line )", "Set Finish Line",
    "DRAW COURSE!",          "Race Info check/set it", "Flights Check/Set", "PUBLISH COURSE!"};
} // namespace

TCourseStepBar::TCourseStepBar(QWidget* surface) : QWidget(surface)
{
    setObjectName(QStringLiteral("AdvSteps"));
    setGeometry(420, 615, BarWidth, designer::TouchHeight);
    for (int i = 0; i < StepCount; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("AdvStep%1").arg(i + 1));
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT stepTapped(i); });
        steps_.push_back(b);
    }
}

void TCourseStepBar::ShowStep(int step)
{
    int x = 0;
    for (int i = 0; i < StepCount; ++i) {
        QPushButton* b = steps_[std::size_t(i)];
        // For a step outside 0..8, all buttons show numbers unchecked.
        b->setChecked(i == step);
        b->setText(i == step ? QString::fromLatin1(StepCaptions[std::size_t(i)]) : QString::number(i + 1));
        const int w = i == step ? CaptionWidth : NumberWidth;
        b->setGeometry(x, 0, w, designer::TouchHeight);
        // With the step in range, the last button ends at 8 × 52 + 196 = 612, the bar's width.
        x += w + Gap;
    }
}
