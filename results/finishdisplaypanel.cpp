/*
 * Builds a panel row holding the Close SignOn Screen button and an inner panel with the
 * finish-time display choice, Set Times and the Editing sign. The panel holds no race state of its
 * own. Each user press is passed on as a signal, and the owner drives what is shown through the
 * Show/Set calls. The whole panel starts hidden, and the inner panel appears only through
 * ShowChoice. The caption that ShowRaceInProgress writes is the mark that SignOnClosedHere reads
 * back. Any ShowSignOnFor call clears it.
 */
#include "results/finishdisplaypanel.h"

#include "kestrelcore/racerecord.h"
#include "platform/ui/buttons.h"
#include "results/resultscontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace results {

TFinishDisplayPanel::TFinishDisplayPanel(QWidget* parent) : platform::TPanel(parent)
{
    setObjectName(QStringLiteral("PnlTopFinishOnly"));
    auto* fo = new QHBoxLayout(this);
    fo->setContentsMargins(2, 0, 2, 0);
    btnCloseSignIn = TouchButton(QStringLiteral("Close SignOn Screen"), "btnCloseSignIn", this, true);
    btnCloseSignIn->setVisible(false);
    btnCloseSignIn->setToolTip(QStringLiteral("When race has started, && before you start Scoring!"));
    // The press is only relayed. Whether sign-on is really closed is decided by the receiver and
    // then shown back through ShowSignOnFor or ShowRaceInProgress.
    btnCloseSignIn->OnClick = [this](QObject*) { Q_EMIT closeSignOnPressed(); };
    fo->addWidget(btnCloseSignIn);
    PnlFinishDisplay = NamedPanel("PnlFinishDisplay", this);
    auto* fd = new QHBoxLayout(PnlFinishDisplay);
    fd->setContentsMargins(2, 0, 2, 0);
    fd->addWidget(NamedLabel(QStringLiteral(" FinishTimeDisplay:"), "lblFinishTimeDisplay", PnlFinishDisplay));
    rbDisplayToD = new QRadioButton(QStringLiteral("TimeOfDay"), PnlFinishDisplay);
    rbDisplayToD->setObjectName(QStringLiteral("rbDisplayToD"));
    rbDisplayElapsed = new QRadioButton(QStringLiteral("Elapsed"), PnlFinishDisplay);
    rbDisplayElapsed->setObjectName(QStringLiteral("rbDisplayElapsed"));
    // Both radios get the same treatment. Each is at least 44 px high and never takes focus when
    // tapped.
    for (QRadioButton* rb : {rbDisplayToD, rbDisplayElapsed}) {
        rb->setMinimumHeight(44);
        rb->setFocusPolicy(Qt::NoFocus);
        fd->addWidget(rb);
    }
    // setChecked emits no clicked signal, so this default raises neither elapsedClicked nor
    // timeOfDayClicked.
    rbDisplayToD->setChecked(true);
    // Connected to clicked rather than toggled, so only a user's choice reaches the window, not a
    // programmatic setChecked.
    connect(rbDisplayElapsed, &QRadioButton::clicked, this, &TFinishDisplayPanel::elapsedClicked);
    connect(rbDisplayToD, &QRadioButton::clicked, this, &TFinishDisplayPanel::timeOfDayClicked);
    btnSetTimes = TouchButton(QStringLiteral("Set Times"), "btnSetTimes", PnlFinishDisplay);
    btnSetTimes->setEnabled(false);   // manual start times come with manual races
    btnSetTimes->setToolTip(QStringLiteral("Set Fleet Start Times"));
    btnSetTimes->OnClick = [this](QObject*) { Q_EMIT setTimesPressed(); };
    fd->addWidget(btnSetTimes);
    bbGridIsEditing = NamedLabel(QStringLiteral("Editing "), "bbGridIsEditing", PnlFinishDisplay);
    // The label stays in place and is only greyed out. ShowEditing toggles it between enabled and
    // disabled.
    bbGridIsEditing->setEnabled(false);
    fd->addWidget(bbGridIsEditing);
    fo->addWidget(PnlFinishDisplay);
    setVisible(false);
}

// Caption and pressed state are reset first, so each call starts clean. For example, status
// rsReady gives a visible, enabled, raised button captioned "SignOn Open".
void TFinishDisplayPanel::ShowSignOnFor(bool automatic, int status)
{
    platform::TSmoothButton& b = *btnCloseSignIn;
    b.SetStatusCaption(QString());
    b.SetDown(false);
    if (automatic) {
        b.setVisible(false);
        return;
    }
    if (status == rsSelected) {
        b.setVisible(true);
        b.setEnabled(false);
    } else if (status == rsReady || status == rsStarted) {
        b.setVisible(true);
        b.setEnabled(true);
        b.SetStatusCaption(QStringLiteral("SignOn Open"));
    } else if (status == rsInProgress || status == rsScoring) {
        b.setEnabled(true);
        b.SetStatusCaption(QStringLiteral("SignOn now Closed"));
        b.SetDown(true);
    } else {
        b.setEnabled(false);
        b.SetStatusCaption(QStringLiteral("SignOn Closed"));
    }
}

namespace {
const QString kRaceInProgress = QStringLiteral("(race in progress)");
}

// True only after ShowRaceInProgress and before the next ShowSignOnFor, because that call clears
// the caption and never sets this text.
bool TFinishDisplayPanel::SignOnClosedHere() const { return btnCloseSignIn->StatusCaption() == kRaceInProgress; }

void TFinishDisplayPanel::ShowRaceInProgress()
{
    btnCloseSignIn->SetStatusCaption(kRaceInProgress);
    btnCloseSignIn->SetDown(true);
}

void TFinishDisplayPanel::SetSignOnDown() { btnCloseSignIn->SetDown(true); }

void TFinishDisplayPanel::HideSignOn() { btnCloseSignIn->setVisible(false); }

// setChecked sends no clicked signal, so showing the stored choice does not echo back. Radio
// exclusivity unchecks the other button.
void TFinishDisplayPanel::ShowElapsedChosen(bool elapsed) { (elapsed ? rbDisplayElapsed : rbDisplayToD)->setChecked(true); }

// Enables only. Unlike ShowChoice, it leaves the panel hidden if it is hidden.
void TFinishDisplayPanel::EnableChoice() { PnlFinishDisplay->setEnabled(true); }

void TFinishDisplayPanel::ShowChoice()
{
    PnlFinishDisplay->setVisible(true);
    PnlFinishDisplay->setEnabled(true);
}

void TFinishDisplayPanel::SetSetTimesEnabled(bool on) { btnSetTimes->setEnabled(on); }

void TFinishDisplayPanel::ShowEditing(bool editing) { bbGridIsEditing->setEnabled(editing); }

} // namespace results
