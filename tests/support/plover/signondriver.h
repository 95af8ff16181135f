/*
 * Lets tests reach the sign-on window and the forms it opens by object name. SignOnDriver covers
 * the window itself. DetailsDriver, HelmNameDriver and PickerDriver each wrap one form or dialog
 * that the test hands them; for the details form and the race picker, that form comes from
 * SignOnDriver's SOAddDetails and MultiSignInFrm. Each driver holds only a reference and looks
 * every control up again on each call. So the form must outlive its driver, and nothing found
 * earlier is remembered.
 */
#pragma once
// The sign-on window's controls as a test reaches them: by the object names the window gives them.
#include "platform/ui/buttons.h"
#include "platform/ui/rowgrid.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"
#include "tests/support/widgetlookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace plovertest {

class SignOnDriver {
public:
    // Every accessor below resolves its control from this reference each time it is called.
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
    // The race picker and the details form are children of the sign-on window, reached here so a
    // test can wrap them in PickerDriver and DetailsDriver.
    plover::TMultiSignInFrm* MultiSignInFrm() const { return child<plover::TMultiSignInFrm>("MultiSignInFrm"); }
    plover::TSOAddDetails* SOAddDetails() const { return child<plover::TSOAddDetails>("SOAddDetails"); }

private:
    // This is the shared lookup for every accessor. W is the type the control is asked for, and
    // the result is the address of what Child gives for that name on the held window.
    template <class W>
    W* child(const char* name) const
    {
        return &testsupport::Child<W>(w_, name);
    }
    const plover::TSignOn& w_;
};

// The details form of manual, guest and changed entries.
class DetailsDriver {
public:
    // The controls named with TWC and those named with GUEST are separate fields of the one form,
    // each set with its own OK and Cancel buttons.
    explicit DetailsDriver(const plover::TSOAddDetails& d) : d_(d) {}

    QComboBox* classTWC() const { return child<QComboBox>("classTWC"); }
    QComboBox* HelmTWC() const { return child<QComboBox>("HelmTWC"); }
    QComboBox* SeriesTWC() const { return child<QComboBox>("SeriesTWC"); }
    QLineEdit* SailnumTWC() const { return child<QLineEdit>("SailnumTWC"); }
    QLineEdit* CrewTWC() const { return child<QLineEdit>("CrewTWC"); }
    platform::TButton* btnOkTWC() const { return child<platform::TButton>("btnOkTWC"); }
    platform::TButton* BtnCancelTWC() const { return child<platform::TButton>("BtnCancelTWC"); }
    QComboBox* classGUEST() const { return child<QComboBox>("classGUEST"); }
    QComboBox* SeriesGUEST() const { return child<QComboBox>("SeriesGUEST"); }
    QLineEdit* SailNumGUEST() const { return child<QLineEdit>("SailNumGUEST"); }
    QLineEdit* HelmGUEST() const { return child<QLineEdit>("HelmGUEST"); }
    QLineEdit* CrewGUEST() const { return child<QLineEdit>("CrewGUEST"); }
    QLineEdit* ClubGUEST() const { return child<QLineEdit>("ClubGUEST"); }
    platform::TButton* btnOkGUEST() const { return child<platform::TButton>("btnOkGUEST"); }
    platform::TButton* BtnCancelGUEST() const { return child<platform::TButton>("BtnCancelGUEST"); }
    platform::TTouchKeyboard* ASTKbd2() const { return child<platform::TTouchKeyboard>("ASTKbd2"); }
    platform::TTouchKeyboard* AdvSmoothTouchKeyBoard1() const { return child<platform::TTouchKeyboard>("AdvSmoothTouchKeyBoard1"); }

private:
    template <class W>
    W* child(const char* name) const
    {
        return &testsupport::Child<W>(d_, name);
    }
    const plover::TSOAddDetails& d_;
};

// The helm-name dialog of a club boat.
class HelmNameDriver {
public:
    // Unlike the other drivers, it calls Child directly rather than through a private template;
    // the lookups work the same way.
    explicit HelmNameDriver(const plover::THelmNameDlg& d) : d_(d) {}
    QLineEdit* edRealHelmName() const { return &testsupport::Child<QLineEdit>(d_, "edRealHelmName"); }
    platform::TButton* OKBtn() const { return &testsupport::Child<platform::TButton>(d_, "OKBtn"); }
    platform::TTouchKeyboard* ASTKbd1() const { return &testsupport::Child<platform::TTouchKeyboard>(d_, "ASTKbd1"); }

private:
    const plover::THelmNameDlg& d_;
};

// The race picker of event sign-on.
class PickerDriver {
public:
    explicit PickerDriver(const plover::TMultiSignInFrm& f) : f_(f) {}
    // The row of race buttons 1..4.
    QWidget* BtnPanel(int row) const
    {
        // Builds the object name from the row number, so row 2 asks for BtnPanel2. The named
        // QByteArray keeps the bytes alive while Child reads constData().
        const QByteArray name = "BtnPanel" + QByteArray::number(row);
        return &testsupport::Child<QWidget>(f_, name.constData());
    }

private:
    const plover::TMultiSignInFrm& f_;
};

} // namespace plovertest
