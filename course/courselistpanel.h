#pragma once
// pnlCourseList: the course as a list at the right of the designer, as the helms read it on the
// notice screen. The start line on top, the course's marks in touch-high slots (each with its
// rounding side beside it), the THRU gate's row between two of them (dragged up and down with the
// finger, it takes the slot it is let go in), and the finish line, Draw Course and the midpoints
// choice below. It shows the course model and tells the designer what the officer chose or
// tapped; the designer changes the model.
#include "course/core/coursemodel.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TCourseListPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 230;
    static constexpr int Left = DesignerClientWidth - Width;

    TCourseListPanel(const TCourseModel& model, QWidget* surface);

    // The list, the rounding sides and the THRU gate as the model has them, laid out again.
    void ShowList();
    // The start and finish lines' marks.
    void ShowGates();
    // The marks' slots laid out, the THRU row in its slot (or, without it, the entries closed up
    // and the row hidden).
    void LayOut(bool withThru = true);
    // While a course is made the list is light and Draw Course works; grey while marks are moved.
    void ShowMode(bool creating);
    void ShowMidPoints(bool on);
    // The course's slot at a height in the panel (1 for the first).
    static int SlotAt(int y);
    // The first entry, or the THRU gate's first mark, takes the focus.
    void FocusFirstEntry();
    void FocusThru();
    // In the published picture the list reads as a plain list: no frames, no drop-down buttons,
    // no Draw Course or midpoints, and no THRU row when the course has no THRU gate.
    void ShowForPicture(bool withThru);
    void ShowForDesigning();

Q_SIGNALS:
    // The officer chose a mark for an entry (1..ListEntries; empty for none).
    void entryChosen(int entry, const QString& mark);
    // The officer chose a THRU end; `toEnd` when it was the second (LUThruTo).
    void thruChosen(const QString& from, const QString& to, bool toEnd);
    void startTapped();
    void finishTapped();
    // A rounding side's indicator ("advDir<entry>") was tapped.
    void roundingSideTapped(const QString& indicatorName);
    // The THRU row was let go at a height in the panel.
    void thruDropped(int y);
    void drawTapped();
    void midPointsClicked(bool on);
    // A tap on the panel itself, outside its controls.
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildStart();
    void buildEntries();
    void buildThru();
    void buildBottom();
    bool thruEvent(QEvent* e);
    void tapped(QObject* part);
    bool takesTap(QObject* part) const;
    std::array<QComboBox*, 2 + TCourseModel::ListEntries> combos() const;

    const TCourseModel& model_;
    bool showing_ = false;   // the controls follow the model: no choice of the officer's
    bool forPicture_ = false;   // laid out as the published picture shows it
    QWidget* pnlCourseStart = nullptr;
    QLineEdit* LEStartFrom = nullptr;
    QLineEdit* LEStartMid = nullptr;
    QLineEdit* LEStartTo = nullptr;
    std::array<QComboBox*, TCourseModel::ListEntries + 1> LUMk{};   // 1..10
    std::array<QLabel*, TCourseModel::ListEntries + 1> advDir{};    // 1..10
    QWidget* pnlCourseGate = nullptr;
    QComboBox* LUThruFrom = nullptr;
    QComboBox* LUThruTo = nullptr;
    QWidget* pnlCourseBottom = nullptr;
    QWidget* pnlCourseFinish = nullptr;
    QLineEdit* LEFinishFrom = nullptr;
    QLineEdit* LEFinishTo = nullptr;
    QLineEdit* LEFinishAfter = nullptr;
    QPushButton* btnDrawListCourse = nullptr;
    QCheckBox* cboxAddMidPoints = nullptr;
};
