/*
 * Gives a test typed access to the front window's status labels, its buttons, the day results
 * panel's controls and the developer menu's actions. Each is found by object name through
 * testsupport::Child on the window the driver was built with. Nothing is cached: every accessor
 * looks its control up again on each call, so what it returns is whatever child holds that name at
 * that moment.
 */
#pragma once
// The front window's controls as a test reaches them: by the object names the window gives them.
#include "platform/ui/buttons.h"
#include "signon/somain.h"
#include "tests/support/widgetlookup.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

namespace plovertest {

class FrontDriver {
public:
    // Keeps only a reference, so the window must outlive the driver and every pointer taken from
    // it.
    explicit FrontDriver(const plover::TSoMain& w) : w_(w) {}

    QLabel* LblStatus() const { return label("LblStatus"); }
    QLabel* LblPROStatus() const { return label("LblPROStatus"); }
    QLabel* LblRaceState() const { return label("LblRaceState"); }
    QLabel* LblFrontRaceTime() const { return label("LblFrontRaceTime"); }
    QLabel* LblLinkError() const { return label("LblLinkError"); }
    QLabel* HTMLStaticText1() const { return label("HTMLStaticText1"); }
    QLabel* Image1() const { return label("Image1"); }
    QLabel* LblRace() const { return label("LblRace"); }
    platform::TButton* BtnExit() const { return button("BtnExit"); }
    platform::TButton* HomeBtn_Help() const { return button("HomeBtn_Help"); }
    platform::TButton* sbChangeImage() const { return button("sbChangeImage"); }
    // the day results panel
    QWidget* PnlResults() const { return &testsupport::Child<QWidget>(w_, "PnlResults"); }
    QTableWidget* ACGResults() const { return &testsupport::Child<QTableWidget>(w_, "ACGResults"); }
    QComboBox* cbEvents() const { return &testsupport::Child<QComboBox>(w_, "cbEvents"); }
    QRadioButton* rbPosition() const { return radio("rbPosition"); }
    QRadioButton* rbFlight() const { return radio("rbFlight"); }
    QRadioButton* rbFlightClass() const { return radio("rbFlightClass"); }
    platform::TButton* btnPrevPage() const { return button("btnPrevPage"); }
    platform::TButton* btnNextPage() const { return button("btnNextPage"); }
    // the developer menu's options
    QAction* Option(const char* name) const { return &testsupport::Child<QAction>(w_, name); }

private:
    // Each helper returns the address of the object Child yields for that name, typed as the
    // helper asks.
    QLabel* label(const char* name) const { return &testsupport::Child<QLabel>(w_, name); }
    platform::TButton* button(const char* name) const { return &testsupport::Child<platform::TButton>(w_, name); }
    QRadioButton* radio(const char* name) const { return &testsupport::Child<QRadioButton>(w_, name); }
    const plover::TSoMain& w_;
};

} // namespace plovertest
