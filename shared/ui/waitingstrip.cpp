/*
 * Ties a notice strip to a call runner. The slow-server signal shows or hides the waiting text. A
 * refused tap adds the tap-not-taken text to the waiting text while calls still wait; otherwise
 * that text is shown alone and later hidden by a timer.
 */
#include "shared/ui/waitingstrip.h"

#include "platform/db/callrunner.h"
#include "platform/ui/noticestrip.h"
#include "shared/dbsession.h"
#include "shared/log.h"

#include <QPointer>
#include <QTimer>

namespace {

// How long the user reads that a tap was not taken.
constexpr int kTapNotTakenShownMs = 4000;

} // namespace

void ShowWaitsOn(platform::TNoticeStrip& strip, platform::ServerCallRunner& runner, const QString& waitingText)
{
    QObject::connect(&runner, &platform::ServerCallRunner::slowServer, &strip, [&strip, waitingText](bool waiting) {
        if (waiting)
            strip.Show(waitingText);
        else
            strip.Hide();
    });
    QObject::connect(&runner, &platform::ServerCallRunner::inputRefused, &strip, [&strip, &runner, waitingText] {
        LogMsg(QStringLiteral("** A tap made while the database was waited for was not taken (told)"), 1);
        if (runner.Waiting() > 0) {
            // The end of the wait takes the words away.
            strip.Show(waitingText + QLatin1Char('\n') + TDBSession::TapNotTakenText());
            return;
        }
        strip.Show(TDBSession::TapNotTakenText());
        // The strip may be gone by then, so it is held through a QPointer. It is hidden only when
        // no call waits and it still shows the tap text, so a newer message stays.
        QTimer::singleShot(kTapNotTakenShownMs, &runner, [shown = QPointer(&strip), &runner] {
            if (shown && runner.Waiting() == 0 && shown->Text() == TDBSession::TapNotTakenText())
                shown->Hide();
        });
    });
}
