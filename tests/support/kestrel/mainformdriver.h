#pragma once
// The main window as a test works it: its controls found by the names the race officer knows them
// by. A control that is missing fails the test where it is asked for.
#include "platform/ui/buttons.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"
#include "racecontrol/mainform.h"
#include "tests/support/widgetlookup.h"

#include <QCheckBox>
#include <QLabel>

namespace testsupport {

class TMainFormDriver {
public:
    explicit TMainFormDriver(TMainForm& window) : w_(window) {}

    // The day's programme.
    platform::TStringGrid& Grid() const { return Child<platform::TStringGrid>(w_, "ACGRaceInfo"); }
    platform::TSmoothButton& Button(const char* name) const { return Child<platform::TSmoothButton>(w_, name); }
    platform::TButton& CatAdminButton() const { return Child<platform::TButton>(w_, "btnCatAdminForm"); }
    QLabel& Label(const char* name) const { return Child<QLabel>(w_, name); }
    platform::TPanel& Panel(const char* name) const { return Child<platform::TPanel>(w_, name); }
    QCheckBox& NoPolling() const { return Child<QCheckBox>(w_, "cbNOPolling"); }

private:
    TMainForm& w_;
};

} // namespace testsupport
