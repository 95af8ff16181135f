#include "results/raceendcountdown.h"

#include "kestrelcore/dm1.h"
#include "kestrelcore/racestate.h"
#include "platform/os/environment.h"
#include "platform/ui/buttons.h"
#include "platform/image/colors.h"
#include "platform/ui/dialogs.h"
#include "results/results.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QFont>
#include <QFontMetrics>

// ---- the program's binding ----

QString TResultsRaceEnd::FlightOneTime() { return results_.FlightClockText(1); }

QDateTime TResultsRaceEnd::RaceStart() { return dm_.RaceRecords.ThisRace.dDateTime; }

QDateTime TResultsRaceEnd::Now() { return dm_.RaceClock.Now(); }

void TResultsRaceEnd::SetShortenCourse(bool on)
{
    state_.SetShortenCourse(on);
    dm_.RaceModel.IsShortenCourse = on;
    results_.SetShortenCourseDown(on);
}

void TResultsRaceEnd::FlashShortenLamps() { state_.DoShortenCourseLamps(dm_.RaceModel.StartSecs); }

void TResultsRaceEnd::ShowBadge(bool visible, const QString& caption, unsigned colour, int leftOffset)
{
    results_.ShowRaceEndCountdown(visible, caption, colour, leftOffset);
}

void ShowCountdownOn(platform::TSmoothButton& b, bool visible, const QString& caption, unsigned colour, int leftOffset)
{
    // The countdown is shown on the button's face in its own colour, under the button's caption,
    // in large type, the button as wide as the text needs: a small badge in the corner was cut off
    // and hard to read. The badge keeps its caption and colour for whoever asks for them.
    if (!b.property("countdownCaption").isValid()) {
        b.setProperty("countdownCaption", b.Caption());
        b.setProperty("countdownColor", uint(b.Color()));
        b.setProperty("countdownFontColor", uint(b.FontColor()));
        b.setProperty("countdownMinWidth", b.minimumWidth());
        b.setProperty("countdownFont", b.font());
    }
    b.SetStatusVisible(false);
    if (!visible) {
        b.SetStatusCaption(QString());
        b.SetCaption(b.property("countdownCaption").toString());
        b.SetColor(platform::TColor(b.property("countdownColor").toUInt()));
        b.SetColorDown(platform::TColor(b.property("countdownColor").toUInt()));
        b.SetFontColor(platform::TColor(b.property("countdownFontColor").toUInt()));
        b.setFont(b.property("countdownFont").value<QFont>());
        b.setMinimumWidth(b.property("countdownMinWidth").toInt());
        return;
    }
    b.SetStatusColor(platform::TColor(colour));
    // The text steps sideways once a second so that it catches the eye.
    const QString stepped = QString(leftOffset / 10, QLatin1Char(' ')) + caption;
    b.SetStatusCaption(stepped);
    b.SetCaption(b.property("countdownCaption").toString() + QLatin1Char('\n') + stepped);
    b.SetColor(platform::TColor(colour));
    b.SetColorDown(platform::TColor(colour));
    b.SetFontColor(platform::ReadableTextOn(platform::TColor(colour)));
    // Large, as long as both lines stay inside the button (at least the 16 px of every text).
    QFont large = b.property("countdownFont").value<QFont>();
    large.setBold(true);
    for (int px = CountdownPixelSize; px >= 16; --px) {
        large.setPixelSize(px);
        if (2 * QFontMetrics(large).height() + 4 <= b.height())
            break;
    }
    b.setFont(large);
    // Room for the widest step, so that the button does not change its width every second.
    const int need = QFontMetrics(large).horizontalAdvance(QString(4, QLatin1Char(' ')) + caption) + 24;
    if (b.minimumWidth() < need)
        b.setMinimumWidth(need);
    b.update();
}

bool TResultsRaceEnd::RaceOver() { return dm_.RaceRecords.ThisRace.GetRaceStatus() >= rsFinished; }

// ---- the countdown ----

TRaceEndCountdown::TRaceEndCountdown(TRaceModel& model, RaceEndPort& race, QObject* parent)
    : QObject(parent), model_(model), race_(race)
{
}

TRaceEndCountdown::TRaceEndCountdown(TRaceModel& model, std::unique_ptr<RaceEndPort> race, QObject* parent)
    : QObject(parent), owned_(std::move(race)), model_(model), race_(*owned_)
{
}

void TRaceEndCountdown::ShowPursuitEndCountdown(int left)
{
    unsigned colour = platform::clBtnFace;
    int offset = 0;
    if (left >= 1 && left <= 60)
        colour = platform::clRed;
    else if (left >= 61 && left <= 120)
        colour = platform::clFuchsia;
    else if (left >= 121 && left <= 180)
        colour = platform::clBlue;
    if (left <= 0) {
        race_.ShowBadge(false, QString(), colour, 0);
        return;
    }
    offset = ((10000 - left) % 5) * 10;
    race_.ShowBadge(true, SecsToTimeStr(left).right(5) + QStringLiteral(" until Pursuit Ends"), colour, offset);
}

void TRaceEndCountdown::CheckPursuitEnd()
{
    // The results window gets the tick once every class has started.
    if (!model_.PursuitStart.load() || model_.PursuitRaceLength == 0 || !model_.FlightHasStarted.load()
        || model_.CurActnMins != NoFurtherSignal)
        return;
    if (race_.RaceOver()) {
        // Finished (or abandoned) before the end: no signal, no lamps afterwards.
        model_.PursuitStart = false;
        race_.ShowBadge(false, QString(), platform::clBtnFace, 0);
        return;
    }
    const int length = model_.PursuitRaceLength * 60;
    int raceTime = 0;
    bool ok = true;
    const QString shown = race_.FlightOneTime();
    if (!shown.isEmpty()) {
        try {
            raceTime = TimeStrToSecs(shown);
        } catch (const EConvertError&) {
            ok = false;
        }
    } else {
        const QDateTime start = race_.RaceStart();
        ok = start.isValid();
        const QDateTime now = race_.Now();
        if (ok)
            raceTime = int(start.secsTo(now));
        platform::OutputDebugString(QStringLiteral("Race time is ") + start.toString(QStringLiteral("hh:mm:ss"))
                          + QStringLiteral(" Time now is") + now.toString(QStringLiteral("hh:mm:ss")));
    }
    if (!ok) {
        model_.PursuitStart = false;
        platform::ShowMessage(QStringLiteral("Sorry, cannot calculate time of Pursuit Race END.\n please press \"Shorten Course\" "
                                             "button manually when the time is up."));
        return;
    }
    // A new race (another length or start) starts the end afresh.
    if (length != lengthSeen_ || race_.RaceStart() != startSeen_) {
        lengthSeen_ = length;
        startSeen_ = race_.RaceStart();
        endSignalled_ = false;
        lampsOff_ = false;
    }
    const int left = length - raceTime;
    lastLeft_ = left;
    if (left <= CountdownSecs)
        ShowPursuitEndCountdown(left);   // hidden from the end on, also when a tick skipped 0
    // The end: the first second at or past it gives the signal, once; not when the whole
    // flashing time has already passed (the signal would come far too late).
    if (left <= 0 && !endSignalled_ && left >= -FlashSecs) {
        endSignalled_ = true;
        try {
            race_.SetShortenCourse(true);
            LogMsg(QStringLiteral("PURSUIT: race time is up, shortened-course signal given"), 1);
        } catch (const std::exception&) {
            platform::ShowMessage(QStringLiteral("ERROR in Pursuit timing calcs, please press ShortenCourse Manually at end of Race"));
        }
    }
    if (left < 0 && left >= -FlashSecs && !lampsOff_)
        race_.FlashShortenLamps();
    // Four minutes after the end the lamps go off, once.
    if (left < -FlashSecs && !lampsOff_) {
        lampsOff_ = true;
        endSignalled_ = true;
        race_.SetShortenCourse(false);
    }
}
