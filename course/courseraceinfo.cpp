/*
 * Builds the race information panel: four line edits under their captions on a grey panel, plus
 * the Race Info OK button and the average-lap note, which are placed on the surface outside the
 * panel. Typing in any field emits edited, Enter emits fieldDone, and the OK button's click is
 * forwarded as okTapped. The owner pushes a race in with ShowDetails and reads the texts back with
 * Fields. An event filter on the event name clears its placeholder on the first tap, and Bottom
 * lets the owner lay out below whichever of the panel and the note is lower.
 */
#include "course/courseraceinfo.h"

#include "course/designercontrols.h"
#include "platform/ui/maskedit.h"

#include <QEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using designer::Edit;
using designer::TouchHeight;

namespace {
// The captions above the values.
constexpr int CaptionHeight = 18;
const QString EventNamePlaceholder = QStringLiteral("(Event Name)");
} // namespace

TRaceInfoPanel::TRaceInfoPanel(QWidget* surface) : QWidget(surface)
{
    // The panel spans y 2 to 64 on the surface, so the OK button and the note at y 67 start just
    // below it.
    designer::DressPanel(this, "pnlRaceInfo", {461, 2, 499, 63}, QColor(0xe8, 0xe8, 0xe8));
    // The captions take the strip from y 0 to CaptionHeight (18); the edits start under it.
    const int editTop = CaptionHeight;
    edEventName = Edit("edEventName", this, {4, editTop, 200, TouchHeight});
    // The placeholder is real text, so Fields returns it until the first tap clears it.
    edEventName->setText(EventNamePlaceholder);
    edRaceNumber = Edit("edRaceNumber", this, {210, editTop, 60, TouchHeight});
    edRaceNumber->setText(QStringLiteral("1"));
    edRaceNumber->setValidator(new QIntValidator(0, 99, edRaceNumber));   // digits only: the number pad
    edStartTime = Edit("edStartTime", this, {276, editTop, 80, TouchHeight});
    // Qt mask: hh:mm shape with the first digit required, the rest optional, and blanks shown as
    // '_'.
    edStartTime->setInputMask(QStringLiteral("90:00;_"));
    platform::SelectAllOnTap(*edStartTime);
    edLaps = Edit("edLaps", this, {362, editTop, 60, TouchHeight});
    edLaps->setText(QStringLiteral("1"));
    edLaps->setValidator(new QIntValidator(0, 99, edLaps));
    // Each caption's x equals the left edge of the edit it labels.
    const std::pair<const char*, int> captions[] = {{"Event", 4}, {"Race", 210}, {"Start", 276}, {"Laps", 362}};
    QFont captionFont = font();
    captionFont.setPixelSize(designer::CaptionPixels);
    for (auto [text, x] : captions) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(text));
        l->setFont(captionFont);
        l->setGeometry(x, 0, 60, CaptionHeight);
    }
    for (QLineEdit* e : {edEventName, edRaceNumber, edStartTime, edLaps}) {
        e->setFont(designer::ReadableFont(e->font()));
        // textEdited fires only for the user's typing, so setText in ShowDetails and the
        // placeholder's clear() do not emit edited.
        connect(e, &QLineEdit::textEdited, this, &TRaceInfoPanel::edited);
        connect(e, &QLineEdit::returnPressed, this, &TRaceInfoPanel::fieldDone);
    }
    edEventName->installEventFilter(this);
    // The button and the note are children of the surface, not of the panel, so their geometry is
    // in surface coordinates.
    btnRaceInfoOK = designer::Button(QStringLiteral("Race Info OK"), "btnRaceInfoOK", surface, {844, 67, 116, TouchHeight});
    connect(btnRaceInfoOK, &QPushButton::clicked, this, &TRaceInfoPanel::okTapped);
    pnlAverageLaps = new QLabel(QStringLiteral("<b>Average Lap Scoring applies for Handicap Racing</b>"), surface);
    pnlAverageLaps->setObjectName(QStringLiteral("pnlAverageLaps"));
    pnlAverageLaps->setStyleSheet(QStringLiteral("color: white; background: #505050; padding: 4px;"));
    pnlAverageLaps->setGeometry(461, 67, 378, 30);
    // Stays hidden until ShowDetails sees a positive RaceAvLap.
    pnlAverageLaps->hide();
}

TRaceInfoFields TRaceInfoPanel::Fields() const
{
    return {edEventName->text(), edRaceNumber->text(), edStartTime->text(), edLaps->text()};
}

void TRaceInfoPanel::ShowDetails(const TRaceDetailRec& race)
{
    edRaceNumber->setText(QString::number(race.RaceNumber));
    edStartTime->setText(race.RaceTime);
    edEventName->setText(race.RaceName);
    pnlAverageLaps->setVisible(race.RaceAvLap > 0);
}

void TRaceInfoPanel::ShowChecked(bool checked)
{
    btnRaceInfoOK->setStyleSheet(checked ? QStringLiteral("background: #33FF66;") : QStringLiteral("background: #FF6666;"));
}

QLineEdit* TRaceInfoPanel::field(TField f) const
{
    switch (f) {
    case TField::EventName: return edEventName;
    case TField::RaceNumber: return edRaceNumber;
    case TField::StartTime: return edStartTime;
    case TField::Laps: return edLaps;
    }
    // Reached only for a value outside the enum; it falls back to the event name.
    return edEventName;
}

void TRaceInfoPanel::TakeField(TField f)
{
    QLineEdit* e = field(f);
    e->setFocus(Qt::OtherFocusReason);
    // Selecting all lets the first key typed replace the whole text.
    e->selectAll();
}

int TRaceInfoPanel::Bottom() const
{
    // isVisibleTo asks about the note relative to the surface, so this works while the surface
    // itself is hidden; both geometries are in surface coordinates. Example: panel bottom 2 + 63 -
    // 1 = 64, visible note bottom 67 + 30 - 1 = 96.
    const QWidget* lowest = pnlAverageLaps->isVisibleTo(parentWidget()) ? static_cast<QWidget*>(pnlAverageLaps) : this;
    return lowest->geometry().bottom();
}

void TRaceInfoPanel::ShowForPicture() { btnRaceInfoOK->hide(); }

void TRaceInfoPanel::ShowForDesigning() { btnRaceInfoOK->show(); }

bool TRaceInfoPanel::eventFilter(QObject* watched, QEvent* e)
{
    // The event name's placeholder goes at the first tap into it.
    if (watched == edEventName && e->type() == QEvent::MouseButtonRelease && edEventName->text() == EventNamePlaceholder)
        edEventName->clear();
    // The text must still equal the placeholder, so a typed name is never cleared; the event is
    // not consumed, so the edit still receives the release.
    return QWidget::eventFilter(watched, e);
}
