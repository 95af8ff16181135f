#pragma once
// pnlRaceInfo: the race's information at the top of the designer, as it goes into the published
// picture: the event's name, the race number, the start time and the laps, each under its
// caption, with Race Info OK below (green once checked, red until then) and the note that average
// lap scoring applies. A field typed into tells the designer that the information must be
// checked again.
#include "course/core/coursemodel.h"
#include "course/core/coursetypes.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class TRaceInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRaceInfoPanel(QWidget* surface);

    enum class TField { EventName, RaceNumber, StartTime, Laps };

    TRaceInfoFields Fields() const;
    // The race handed over by race control.
    void ShowDetails(const TRaceDetailRec& race);
    // Race Info OK green (checked) or red (to be checked).
    void ShowChecked(bool checked);
    // The field in hand with its keys; what is typed replaces what stands there.
    void TakeField(TField field);
    // The lowest of the panel and the average lap note, on the surface.
    int Bottom() const;
    // Race Info OK left out of the published picture, and back.
    void ShowForPicture();
    void ShowForDesigning();

Q_SIGNALS:
    void edited();
    void okTapped();
    // Enter in a field: the typing is done.
    void fieldDone();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* field(TField f) const;

    QLineEdit* edEventName = nullptr;
    QLineEdit* edRaceNumber = nullptr;
    QLineEdit* edStartTime = nullptr;
    QLineEdit* edLaps = nullptr;
    QPushButton* btnRaceInfoOK = nullptr;
    QLabel* pnlAverageLaps = nullptr;
};
