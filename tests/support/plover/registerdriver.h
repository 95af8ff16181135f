/*
 * Gives a test the training register window's name search field, its two grids and its on-screen
 * keyboard. Each is found anew by object name on the window given at construction, and that window
 * must outlive the driver.
 */
#pragma once
// The training register window's controls as a test reaches them: by their object names.
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "signon/register.h"
#include "tests/support/widgetlookup.h"

#include <QLineEdit>
#include <QListWidget>

namespace plovertest {

class RegisterDriver {
public:
    explicit RegisterDriver(const plover::TRegister& w) : w_(w) {}
    QLineEdit* edNameSeek() const { return &testsupport::Child<QLineEdit>(w_, "edNameSeek"); }
    // The register grid is reached as a QListWidget, while the attendance grid is a platform
    // string grid.
    QListWidget* AdvRegGrid() const { return &testsupport::Child<QListWidget>(w_, "AdvRegGrid"); }
    platform::TStringGrid* AdvAttendsGrid() const { return &testsupport::Child<platform::TStringGrid>(w_, "AdvAttendsGrid"); }
    platform::TTouchKeyboard* ASTKbd2() const { return &testsupport::Child<platform::TTouchKeyboard>(w_, "ASTKbd2"); }

private:
    const plover::TRegister& w_;
};

} // namespace plovertest
