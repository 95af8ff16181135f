#pragma once
// The sign-on window's controls as a test reaches them: by the object names the window gives them.
#include "platform/ui/buttons.h"
#include "platform/ui/rowgrid.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"
#include "tests/support/widgetlookup.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace plovertest {

class SignOnDriver {
public:
    explicit SignOnDriver(const plover::TSignOn& w) : w_(w) {}

    platform::TToggleButton* ASTBtnSailSeek() const { return child<platform::TToggleButton>("ASTBtnSailSeek"); }
    platform::TToggleButton* ASTBtnHelmSeek() const { return child<platform::TToggleButton>("ASTBtnHelmSeek"); }
    QLineEdit* edSailSeek() const { return child<QLineEdit>("edSailSeek"); }
    QLineEdit* edHelmSeek() const { return child<QLineEdit>("edHelmSeek"); }
    QLabel* LblEventSignOn1() const { return child<QLabel>("LblEventSignOn1"); }
    QLabel* LblEventSignOn2() const { return child<QLabel>("LblEventSignOn2"); }
    platform::TTouchKeyboard* ASTKbd() const { return child<platform::TTouchKeyboard>("ASTKbd"); }
    platform::TButton* BtnHelp() const { return child<platform::TButton>("BtnHelp"); }
    platform::TToggleButton* ASTbtnGuestSignIn() const { return child<platform::TToggleButton>("ASTbtnGuestSignIn"); }
    platform::TToggleButton* ASTbtnTWCManualSignOn() const { return child<platform::TToggleButton>("ASTbtnTWCManualSignOn"); }
    platform::TRowGrid* boatlist() const { return child<platform::TRowGrid>("boatlist"); }
    platform::TStringGrid* ACGRaceList() const { return child<platform::TStringGrid>("ACGRaceList"); }
    platform::TButton* bbRefreshRaceList() const { return child<platform::TButton>("bbRefreshRaceList"); }
    platform::TButton* BtnPrintRaceGrid() const { return child<platform::TButton>("BtnPrintRaceGrid"); }
    QLabel* LblRaceState() const { return child<QLabel>("LblRaceState"); }
    QLabel* ImageSignOnP() const { return child<QLabel>("ImageSignOnP"); }
    QListWidget* FlightListBox1() const { return child<QListWidget>("FlightListBox1"); }
    QLabel* FlightListHeader() const { return child<QLabel>("FlightListHeader"); }
    QLabel* FlightListFooter() const { return child<QLabel>("FlightListFooter"); }
    plover::TMultiSignInFrm* MultiSignInFrm() const { return child<plover::TMultiSignInFrm>("MultiSignInFrm"); }
    plover::TSOAddDetails* SOAddDetails() const { return child<plover::TSOAddDetails>("SOAddDetails"); }

private:
    template <class W>
    W* child(const char* name) const
    {
        return &testsupport::Child<W>(w_, name);
    }
    const plover::TSignOn& w_;
};

} // namespace plovertest
