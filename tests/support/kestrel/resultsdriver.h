#pragma once
// The results window as a test works it: its controls found by the names the race officer knows
// them by. A control that is missing fails the test where it is asked for.
#include "platform/ui/buttons.h"
#include "platform/ui/keypad.h"
#include "platform/ui/widgets.h"
#include "results/cellkeys.h"
#include "results/results.h"
#include "tests/support/widgetlookup.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace testsupport {

class TResultsDriver {
public:
    explicit TResultsDriver(TResults& window) : w_(window) {}

    TResultsGrid& Grid() const { return Child<TResultsGrid>(w_, "ACGResults"); }
    platform::TSmoothButton& Button(const char* name) const { return Child<platform::TSmoothButton>(w_, name); }
    QLabel& Label(const char* name) const { return Child<QLabel>(w_, name); }
    QWidget& Panel(const char* name) const { return Child<platform::TPanel>(w_, name); }
    QAction& Action(const char* name) const { return Child<QAction>(w_, name); }
    QMenu& Menu(const char* name) const { return Child<QMenu>(w_, name); }
    QCheckBox& CheckBox(const char* name) const { return Child<QCheckBox>(w_, name); }
    platform::TLampShape& Lamp(const char* name) const { return Child<platform::TLampShape>(w_, name); }
    QLineEdit& SailSeek() const { return Child<QLineEdit>(w_, "edSailSeek"); }
    // A flight's clock (1..6).
    QLineEdit& FlightClock(int flight) const
    {
        return Child<QLineEdit>(w_, QStringLiteral("TimeF%1").arg(flight).toLatin1().constData());
    }
    platform::TTouchKeypad& Keypad() const { return Child<platform::TTouchKeypad>(w_, "ASTkbd"); }
    results::TCellKeys& CellKeys() const { return Child<results::TCellKeys>(w_, "CellKeys"); }

    // Presses the search keypad's key that gives `code` (a digit's character or a vk:: code);
    // false when it has none.
    bool PressKey(int code) const
    {
        platform::TTouchKeypad& pad = Keypad();
        for (int i = 0; i < pad.KeyCount(); ++i)
            if (pad.KeyCode(i) == code) {
                pad.PressKey(i);
                return true;
            }
        return false;
    }

private:
    TResults& w_;
};

} // namespace testsupport
