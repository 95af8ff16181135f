/*
 * Builds a row of six numbered start-time slots plus a sign-on warning. Each slot starts hidden
 * but keeps its room. ShowStart and ShowSignInWarning each change one item and then call
 * showWhenUsed. That call shows the panel itself only while any start or the warning is visible.
 * The panel also keeps its own room and a fixed height, so hiding it never resizes the layout
 * around it.
 */
#include "results/flightstarts.h"

#include "results/resultscontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace results {

TFlightStarts::TFlightStarts(QWidget* parent) : platform::TPanel(parent)
{
    setObjectName(QStringLiteral("PnlFStartTimes"));
    auto* st = new QHBoxLayout(this);
    st->setContentsMargins(4, 0, 4, 0);
    st->addWidget(NamedLabel(QStringLiteral("Flight starts:"), "lblFlightStarts", this));
    // Each flight has its own place, labelled with its number, kept while it has no start: flight
    // 3's time never moves into flight 2's place.
    QSizePolicy keepPlace;
    for (int f = 1; f <= 6; ++f) {
        stFSLabel[std::size_t(f)] = NamedLabel(QString::number(f) + QLatin1Char(':'), qPrintable(QStringLiteral("lblFS%1").arg(f)), this);
        st->addWidget(stFSLabel[std::size_t(f)]);
        stFS[std::size_t(f)] = new QLineEdit(this);
        stFS[std::size_t(f)]->setObjectName(QStringLiteral("stFS%1").arg(f));
        stFS[std::size_t(f)]->setReadOnly(true);
        stFS[std::size_t(f)]->setFocusPolicy(Qt::NoFocus);
        stFS[std::size_t(f)]->setFixedWidth(74);
        stFS[std::size_t(f)]->setToolTip(QStringLiteral("Flight %1 start").arg(f));
        // Label and box share one treatment: each keeps its size when hidden and starts hidden.
        for (QWidget* w : {static_cast<QWidget*>(stFSLabel[std::size_t(f)]), static_cast<QWidget*>(stFS[std::size_t(f)])}) {
            keepPlace = w->sizePolicy();
            keepPlace.setRetainSizeWhenHidden(true);
            w->setSizePolicy(keepPlace);
            w->setVisible(false);
        }
        st->addWidget(stFS[std::size_t(f)]);
    }
    // The warning starts hidden in bold dark red. Only ShowSignInWarning shows it.
    LblTopPanelWarning = NamedLabel(QStringLiteral("WARNING: SignIn is NOT OPEN!"), "LblTopPanelWarning", this);
    LblTopPanelWarning->setStyleSheet(QStringLiteral("color: #990000; font-weight: bold;"));
    LblTopPanelWarning->setVisible(false);
    st->addWidget(LblTopPanelWarning);
    // The stretch keeps the slots packed to the left, whatever the panel's width.
    st->addStretch(1);
    // As high hidden as with the times shown.
    setFixedHeight(std::max(stFS[1]->sizeHint().height(), LblTopPanelWarning->sizeHint().height()));
    // The panel itself keeps its room when hidden, so the parent layout does not close the gap.
    QSizePolicy keepRoom = sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    setSizePolicy(keepRoom);
    setVisible(false);
}

void TFlightStarts::ShowStart(int flight, const QString& text)
{
    if (flight < 1 || flight > 6)
        return;
    QLineEdit* box = stFS[std::size_t(flight)];
    QLabel* label = stFSLabel[std::size_t(flight)];
    // An empty text clears the box and hides both box and number. For example, ShowStart(3, "")
    // hides flight 3's slot while flights 1 and 2 keep their places.
    if (text.isEmpty())
        box->clear();
    else
        box->setText(text);
    box->setVisible(!text.isEmpty());
    label->setVisible(!text.isEmpty());
    showWhenUsed();
}

void TFlightStarts::ShowSignInWarning(bool on)
{
    LblTopPanelWarning->setVisible(on);
    showWhenUsed();
}

void TFlightStarts::showWhenUsed()
{
    // Without a start to show (another race's are not this one's) the panel goes, unless it warns.
    const bool anyStart = std::any_of(stFS.begin() + 1, stFS.end(), [this](QLineEdit* b) { return b->isVisibleTo(this); });
    setVisible(anyStart || LblTopPanelWarning->isVisibleTo(this));
}

// Uses the panel-relative test for the same reason, so it reports the warning even while the panel
// is hidden.
bool TFlightStarts::SignInWarningShown() const { return LblTopPanelWarning->isVisibleTo(this); }

// Returns the fixed warning text whether or not it is shown.
QString TFlightStarts::SignInWarning() const { return LblTopPanelWarning->text(); }

} // namespace results
