/*
 * Builds the advanced-tools column as a hidden child of the design surface, and puts its "more"
 * button on the surface itself so that the button stays visible while the column is closed. The
 * constructor stacks six buttons in the column, makes three of them checkable and forwards each
 * click as a signal. ShowMode keeps the checked and enabled states in step with the designer's
 * mode. ShowForPicture and ShowForDesigning hide the controls while the picture is published and
 * bring "more" back afterwards.
 */
#include "course/courseadvancedtools.h"

#include "course/core/coursetypes.h"
#include "course/designercontrols.h"

#include <QPushButton>

namespace {
constexpr int ToolCount = 6, Gap = 4;
// The column starts 8 pixels right of the furthest point a mark can reach: the largest mark placed
// at its rightmost left edge.
constexpr int ColumnLeft = LakeMarkLeftMax + LargestMarkSize + 8;
// Six buttons with five gaps between them, so there is no gap below the last one.
constexpr int ColumnHeight = ToolCount * (designer::TouchHeight + Gap) - Gap;
} // namespace

TAdvancedTools::TAdvancedTools(QWidget* surface, int right)
    : QWidget(surface),
      BitBtnMore(designer::Button(QStringLiteral("more"), "BitBtnMore", surface, {952, 567, 80, designer::TouchHeight}))
{
    setObjectName(QStringLiteral("pnlAdvanceDesignButtons"));
    // The column's bottom sits one Gap above the top of "more", and the column stretches to
    // `right`; this must come before the buttons are made, because the tool lambda reads width().
    setGeometry(ColumnLeft, BitBtnMore->y() - Gap - ColumnHeight, right - ColumnLeft, ColumnHeight);
    hide();
    connect(BitBtnMore, &QPushButton::clicked, this, [this] { setVisible(!isVisible()); });
    // Buttons use column coordinates: the i-th starts at i × (TouchHeight + Gap) and spans the
    // full column width.
    auto tool = [this](const QString& caption, const char* name, int i) {
        return designer::Button(caption, name, this, {0, i * (designer::TouchHeight + Gap), width(), designer::TouchHeight});
    };
    btnASTMoveMarks = tool(QStringLiteral("Move Marks"), "btnASTMoveMarks", 0);
    btnASTCreateCourse = tool(QStringLiteral("Create Course"), "btnASTCreateCourse", 1);
    btnAddLine = tool(QStringLiteral("Add Line"), "btnAddLine", 2);
    btnUndoLastLine = tool(QStringLiteral("Undo Line"), "btnUndoLastLine", 3);
    btnReset_Course = tool(QStringLiteral("Reset Course"), "btnReset_Course", 4);
    btnResetMarks = tool(QStringLiteral("Reset Marks"), "btnResetMarks", 5);
    for (QPushButton* b : {btnAddLine, btnASTMoveMarks, btnASTCreateCourse})
        b->setCheckable(true);
    // clicked carries the checked state, so addLineToggled receives whether Add Line is now down.
    connect(btnAddLine, &QPushButton::clicked, this, &TAdvancedTools::addLineToggled);
    connect(btnASTMoveMarks, &QPushButton::clicked, this, &TAdvancedTools::moveMarksTapped);
    connect(btnASTCreateCourse, &QPushButton::clicked, this, &TAdvancedTools::createCourseTapped);
    connect(btnUndoLastLine, &QPushButton::clicked, this, &TAdvancedTools::undoLineTapped);
    connect(btnReset_Course, &QPushButton::clicked, this, &TAdvancedTools::resetCourseTapped);
    connect(btnResetMarks, &QPushButton::clicked, this, &TAdvancedTools::resetMarksTapped);
}

void TAdvancedTools::ShowMode(bool creating)
{
    btnASTMoveMarks->setChecked(!creating);
    btnASTCreateCourse->setChecked(creating);
    btnResetMarks->setEnabled(!creating);
    btnUndoLastLine->setEnabled(creating);
    btnReset_Course->setEnabled(creating);
    btnAddLine->setEnabled(creating);
    // setChecked does not emit clicked, so the signal is sent here by hand; without it, listeners
    // would still treat Add Line as down after leaving creating mode.
    if (!creating && btnAddLine->isChecked()) {
        btnAddLine->setChecked(false);
        Q_EMIT addLineToggled(false);
    }
}

bool TAdvancedTools::AddingLine() const { return btnAddLine->isChecked(); }

// This unchecks without emitting addLineToggled; the caller already knows the line is finished.
void TAdvancedTools::LetUpAddLine() { btnAddLine->setChecked(false); }

void TAdvancedTools::ShowForPicture()
{
    BitBtnMore->hide();
    hide();
}

// Only "more" comes back, so the column stays closed until it is tapped again.
void TAdvancedTools::ShowForDesigning() { BitBtnMore->show(); }
