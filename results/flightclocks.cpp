/*
 * Lays out six flight boxes, each a coloured caption over a read-only clock field. The arrays are
 * indexed by flight number 1..6, and slot 0 stays null. Every box starts hidden, and only a
 * non-blank caption through SetFlightCaption shows it. ShowElapsed and ClearAll change only the
 * text. SetColours restyles all six boxes from one colour array.
 */
#include "results/flightclocks.h"

#include "results/core/resultslogic.h"
#include "shared/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace results {

TFlightClocks::TFlightClocks(QWidget* parent) : platform::TPanel(parent)
{
    setObjectName(QStringLiteral("PnlFlights"));
    auto* fl = new QHBoxLayout(this);
    fl->setContentsMargins(2, 0, 2, 0);
    for (int f = 1; f <= 6; ++f) {
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        // Slots 1..6 are filled here. Index 0 of both arrays is never set.
        TimeFLabel[std::size_t(f)] = new QLabel(QStringLiteral("  Flight %1").arg(f), box);
        TimeF[std::size_t(f)] = new QLineEdit(box);
        TimeF[std::size_t(f)]->setObjectName(QStringLiteral("TimeF%1").arg(f));
        TimeF[std::size_t(f)]->setReadOnly(true);
        TimeF[std::size_t(f)]->setFocusPolicy(Qt::NoFocus);
        TimeF[std::size_t(f)]->setFixedWidth(74);
        TimeFLabel[std::size_t(f)]->setAutoFillBackground(true);
        v->addWidget(TimeFLabel[std::size_t(f)]);
        v->addWidget(TimeF[std::size_t(f)]);
        box->setObjectName(QStringLiteral("BoxTimeF%1").arg(f));
        // The whole box, label and clock together, is what SetFlightCaption shows or hides,
        // through the clock's parent widget.
        box->setVisible(false);
        fl->addWidget(box);
    }
}

void TFlightClocks::ShowElapsed(int flight, const QString& text)
{
    // Flights outside 1..6 are ignored silently.
    if (flight >= 1 && flight <= 6)
        TimeF[std::size_t(flight)]->setText(text);
}

void TFlightClocks::ClearAll()
{
    for (int f = 1; f <= 6; ++f)
        TimeF[std::size_t(f)]->clear();
}

// The text is trimmed so that padding does not count. This method has no range check, and at()
// throws std::out_of_range for an index above 6.
QString TFlightClocks::ClockText(int flight) const { return TimeF.at(std::size_t(flight))->text().trimmed(); }

void TFlightClocks::SetFlightCaption(int flight, const QString& caption)
{
    if (flight < 1 || flight > 6)
        return;
    TimeF[std::size_t(flight)]->setToolTip(caption);
    // The caption is trimmed before the test, so a caption of "  " hides the box just as an empty
    // one does.
    TimeF[std::size_t(flight)]->parentWidget()->setVisible(!caption.trimmed().isEmpty());
}

void TFlightClocks::SetColours(const std::array<int, 7>& flightColours)
{
    for (int f = 1; f <= 6; ++f) {
        const QString name = TimeF[std::size_t(f)]->objectName();
        // A failure in one flight is logged at level 0, and the loop goes on with the next flight.
        try {
            const platform::TColor c = SoftFlightColour(flightColours[std::size_t(f)]);
            const platform::TColor text = FlightTextColour(c);
            const QString css = QStringLiteral("background: %1; color: %2;").arg(platform::ColorToHtml(c), platform::ColorToHtml(text));
            TimeF[std::size_t(f)]->setStyleSheet(css);
            // The same style goes on the clock and on its caption, so the box reads as one colour
            // block.
            TimeFLabel[std::size_t(f)]->setStyleSheet(css);
            TimeF[std::size_t(f)]->setProperty("boxColour", c);
            // The chosen colours are also kept as properties, so they can be read back off the
            // widget.
            TimeF[std::size_t(f)]->setProperty("textColour", text);
        } catch (const std::exception&) {
            LogMsg(QStringLiteral("Problem setting Results flight color for component ") + name + QStringLiteral(" (ignored) "), 0);
        }
    }
}

} // namespace results
