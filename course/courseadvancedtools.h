#pragma once
// pnlAdvanceDesignButtons: the designer's advanced tools, a column of buttons that "more"
// (BitBtnMore, on the lake's bottom row) opens and closes. The column stands right of every place
// a mark can have on the lake, so it covers no mark and no line between marks. Move Marks and
// Create Course show the designer's mode; the course tools (Add Line, Undo Line, Reset Course)
// work only while a course is being made, Reset Marks only while marks are moved.
#include <QWidget>

class QPushButton;

class TAdvancedTools : public QWidget {
    Q_OBJECT
public:
    // The column on `surface`, its right edge at `right`.
    TAdvancedTools(QWidget* surface, int right);

    // The designer's mode shown; going back to moving marks lets the Add Line tool up.
    void ShowMode(bool creating);
    // The Add Line tool is down (a tap on the lake is a point of a free line).
    bool AddingLine() const;
    void LetUpAddLine();
    // The column and "more" left out of the published picture, and back.
    void ShowForPicture();
    void ShowForDesigning();

Q_SIGNALS:
    void moveMarksTapped();
    void createCourseTapped();
    void addLineToggled(bool down);
    void undoLineTapped();
    void resetCourseTapped();
    void resetMarksTapped();

private:
    QPushButton* BitBtnMore;
    QPushButton* btnASTMoveMarks;
    QPushButton* btnASTCreateCourse;
    QPushButton* btnAddLine;
    QPushButton* btnUndoLastLine;
    QPushButton* btnReset_Course;
    QPushButton* btnResetMarks;
};
