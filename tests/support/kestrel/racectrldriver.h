#pragma once
// Race control as a test works it: its controls found by the names the race officer knows them by.
// A control that is missing fails the test where it is asked for.
#include "platform/ui/buttons.h"
#include "platform/ui/widgets.h"
#include "racecontrol/racectrl.h"
#include "tests/support/widgetlookup.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>

#include <QByteArray>
#include <QList>

namespace testsupport {

class TRaceCtrlDriver {
public:
    explicit TRaceCtrlDriver(TRaceCtrl& window) : w_(window) {}

    // A flight's button, clock, status strip and panel (1..6).
    platform::TToggleButton& Flight(int n) const { return Child<platform::TToggleButton>(w_, numbered("BtnFlight", n).constData()); }
    QLabel& FlightTime(int n) const { return Child<QLabel>(w_, numbered("LblFlightTime", n).constData()); }
    QLabel& FlightStatus(int n) const { return Child<QLabel>(w_, numbered("LblFlightStatus", n).constData()); }
    platform::TPanel& FlightPanel(int n) const { return Child<platform::TPanel>(w_, numbered("PnlFlight", n).constData()); }
    // Every flight's two lamps.
    QList<platform::TLampShape*> Lamps() const
    {
        return Child<platform::TPanel>(w_, "PnlLamps").findChildren<platform::TLampShape*>();
    }
    platform::TSmoothButton& Button(const char* name) const { return Child<platform::TSmoothButton>(w_, name); }
    platform::TButton& Abandon() const { return Child<platform::TButton>(w_, "btnRaceCtrl_Abandon"); }
    platform::TLEDLabel& Led(const char* name) const { return Child<platform::TLEDLabel>(w_, name); }
    QLabel& Label(const char* name) const { return Child<QLabel>(w_, name); }
    QLineEdit& Edit(const char* name) const { return Child<QLineEdit>(w_, name); }
    QCheckBox& FasterTime() const { return Child<QCheckBox>(w_, "CBFasterTime"); }
    QToolButton& MenuButton(const char* name) const { return Child<QToolButton>(w_, name); }
    QAction& Action(const char* name) const { return Child<QAction>(w_, name); }

private:
    static QByteArray numbered(const char* name, int n) { return name + QByteArray::number(n); }
    TRaceCtrl& w_;
};

} // namespace testsupport
