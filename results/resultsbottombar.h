#pragma once
// The bottom bar of the results window (PnlBottom): Help, Shorten Course with its two lamps,
// Abandon, Score && Publish, how long the last reload took, the sign-on poll status, the selected
// boat's finish group, the notice line, Show Categories and the ways out (Finish Race, Goto Race
// Control, Close Window). The notice line has its own room, kept while it is hidden, so no button
// of the bar moves or shrinks when a notice comes or goes. A press goes to the window by a signal.
#include "platform/ui/widgets.h"

class QCheckBox;
class QLabel;
namespace platform {
class TLampShape;
class TSmoothButton;
}

namespace results {

class TResultsBottomBar : public platform::TPanel {
    Q_OBJECT
public:
    explicit TResultsBottomBar(QWidget* parent);

    // ---- the notice line ----
    void ShowNotice(const QString& text);
    void HideNotice();
    // The text the line shows ("" when none has been shown since it was last hidden).
    QString NoticeText() const;

    // ---- the shortened course ----
    void SetShortenCourseDown(bool on);
    void SetShortenCourseEnabled(bool on);
    bool ShortenCourseEnabled() const;
    // One step of the lamps' flashing (they change over on every step); 0: off.
    void ShortenLampsStep(int n);

    // ---- the race's end and the ways out ----
    void SetAbandonEnabled(bool on);
    void SetFinishRaceEnabled(bool on);
    // The race-end countdown of pursuit races, shown on Finish Race.
    void ShowRaceEndCountdown(bool visible, const QString& caption, unsigned colour, int leftOffset);
    void SetGotoRaceControlShown(bool on);
    void ShowCloseWindow();
    void SetCloseWindowEnabled(bool on);
    // Close Window's tag: 1 once a finish was recorded.
    void SetCloseWindowTag(int tag);
    void SetScoreShown(bool on);
    void SetScoreEnabled(bool on);

    // ---- status ----
    void ShowReloadTime(quint32 ms);
    void ShowPollStatus(bool on);
    void ShowFinishGroup(bool on);
    void SetFinishGroup(const QString& text);
    void ShowCategoriesBox(bool on);
    void SetCategoriesChecked(bool on);

Q_SIGNALS:
    void helpPressed();
    void shortenCoursePressed(bool down);
    void abandonPressed();
    void scorePressed();
    void categoriesClicked(bool on);
    void finishRacePressed();
    void gotoRaceControlPressed();
    void closeWindowPressed();

private:
    platform::TSmoothButton* btnHelp = nullptr;
    platform::TSmoothButton* btnResults_ShortenCourse = nullptr;
    platform::TLampShape* ResShortL1 = nullptr;
    platform::TLampShape* ResShortL2 = nullptr;
    platform::TSmoothButton* btnAbandon = nullptr;
    platform::TSmoothButton* btnScoreAndPublish = nullptr;
    QLabel* lblTicks = nullptr;
    QLabel* sbPollStatus = nullptr;
    QLabel* LblFinishGrpPrompt = nullptr;
    QLabel* LblFinishGrp = nullptr;
    QLabel* lblErrors = nullptr;
    QCheckBox* cbShowCategories = nullptr;
    platform::TSmoothButton* btnFinishRace = nullptr;
    platform::TSmoothButton* btnGotoRaceCtrl = nullptr;
    platform::TSmoothButton* btnCloseWindow = nullptr;
};

} // namespace results
