#pragma once
// The flights' clocks along the top of the results window (PnlFlights): the time each flight has
// sailed, in the flight's colour, shown only for the flights race control uses.
#include "platform/ui/widgets.h"

#include <array>

class QLabel;
class QLineEdit;

namespace results {

class TFlightClocks : public platform::TPanel {
    Q_OBJECT
public:
    explicit TFlightClocks(QWidget* parent);

    // Flight 1..6's clock shows `text`.
    void ShowElapsed(int flight, const QString& text);
    void ClearAll();
    // The elapsed time a flight's clock shows.
    QString ClockText(int flight) const;
    // Race control's caption of the flight's button: the clock's hint; no caption, no clock.
    void SetFlightCaption(int flight, const QString& caption);
    // The flights' colours ($BBGGRR, [1..6]), softened for the clocks, with a text that reads on them.
    void SetColours(const std::array<int, 7>& flightColours);

private:
    std::array<QLineEdit*, 7> TimeF{};   // [1..6]
    std::array<QLabel*, 7> TimeFLabel{};
};

} // namespace results
