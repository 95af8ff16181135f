/*
 * Pauses ms milliseconds in a local event loop, with user input held back.
 */
#include "shared/ui/windowpause.h"

#include <QEventLoop>
#include <QTimer>

void WaitMsWithEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
