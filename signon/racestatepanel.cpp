#include "signon/racestatepanel.h"

#include "signon/racestate.h"
#include "signon/signonlists.h"
#include "signon/utils.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

namespace plover {

TRaceStatePanel::TRaceStatePanel(QWidget* parent) : QWidget(parent)
{
    auto* lr = new QVBoxLayout(this);
    // tight: the race state, the six flights with their header and footer share the column's height
    lr->setContentsMargins(0, 4, 0, 0);
    lr->setSpacing(4);
    LblRaceState = named(new QLabel(this), "LblRaceState");
    LblRaceState->setToolTip(QStringLiteral("shows the race status when it has started"));
    LblRaceState->setWordWrap(true);   // the column is narrow: the race's name and time wrap
    FlightListBox1 = named(new QListWidget(this), "FlightListBox1");
    FlightListBox1->setToolTip(QStringLiteral("Shows fleet starts when race begins"));
    FlightListBox1->hide();
    PrepareFlightList(FlightListBox1);
    // all six flights in view at once: a helm reads every start without scrolling
    FlightListBox1->setMinimumHeight(6 * FlightItemHeight + 2 * FlightListBox1->frameWidth());
    FlightListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FlightListHeader = named(new QLabel(this), "FlightListHeader");
    FlightListFooter = named(new QLabel(this), "FlightListFooter");
    for (QLabel* l : {FlightListHeader, FlightListFooter}) {
        l->setMinimumHeight(kRowHeight);
        l->setWordWrap(true);
        l->hide();
    }
    ResetFlightListTexts(FlightListHeader, FlightListFooter);
    ImageSignOnP = named(new QLabel(this), "ImageSignOnP");
    ImageSignOnP->setAlignment(Qt::AlignCenter);
    lr->addWidget(LblRaceState);
    lr->addWidget(ImageSignOnP);
    lr->addWidget(FlightListHeader);
    lr->addWidget(FlightListBox1, 1);   // the column's room left: long flight names wrap onto it
    lr->addWidget(FlightListFooter);
    lr->addStretch();
}

void TRaceStatePanel::ShowRaceState(int state, const QString& text, bool boatStart)
{
    ShowRaceStateLabel(LblRaceState, state, text, boatStart);
}

void TRaceStatePanel::HideRaceState() { LblRaceState->hide(); }

void TRaceStatePanel::ShowFlights(const QStringList& flights)
{
    LoadFlightList(FlightListBox1, flights);
    FlightListHeader->show();
    FlightListFooter->show();
    ImageSignOnP->hide();   // the flights take the picture's place
}

void TRaceStatePanel::ShowFlightProgress(int state, bool boatStart, int raceSecs)
{
    ShowFlightListTexts(FlightListHeader, FlightListFooter, state, boatStart, raceSecs);
    ShowFlightEvent(FlightListBox1, state);
}

void TRaceStatePanel::SetFlightListVisible(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{FlightListHeader, FlightListBox1, FlightListFooter})
        w->setVisible(on);
    ImageSignOnP->setVisible(!on);
}

void TRaceStatePanel::ShowRaceInFlights(const QString& raceDisplay)
{
    ShowRaceInFlightList(FlightListHeader, FlightListFooter, raceDisplay);
    ClearFlightProgress(FlightListBox1);   // a new race: no flight has progressed
}

void TRaceStatePanel::ShowFlightRaceTime(int secs) { ShowRaceTime(FlightListHeader, secs); }

void TRaceStatePanel::ShowPicture(const QPixmap& picture) { ImageSignOnP->setPixmap(picture); }

} // namespace plover
