#pragma once
// The sign-on window's race state: what race control is doing with the race (the coloured state
// label) and, once the race's flights are known, the flights in the picture's place with their
// starts, recalls and the race time over them.
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPixmap;

namespace plover {

class TRaceStatePanel : public QWidget {
    Q_OBJECT
public:
    explicit TRaceStatePanel(QWidget* parent);

    void ShowRaceState(int state, const QString& text, bool boatStart);
    void HideRaceState();
    // The race's flights in place of the picture.
    void ShowFlights(const QStringList& flights);
    // A flight's start or the race's progress (header, footer and the flight's row).
    void ShowFlightProgress(int state, bool boatStart, int raceSecs);
    void SetFlightListVisible(bool on);
    // A new race over the flights: no flight has progressed.
    void ShowRaceInFlights(const QString& raceDisplay);
    void ShowFlightRaceTime(int secs);
    // The picture shown while the flights are not.
    void ShowPicture(const QPixmap& picture);

private:
    // Each control's object name is its field's name.
    QLabel* LblRaceState = nullptr;
    QLabel* ImageSignOnP = nullptr;
    QListWidget* FlightListBox1 = nullptr;
    QLabel* FlightListHeader = nullptr;   // race, boat start or race time over the flight list
    QLabel* FlightListFooter = nullptr;   // the race's progress under it
};

} // namespace plover
