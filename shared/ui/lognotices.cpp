/*
 * Shows a log notice in an OK box, as a warning or as information depending on its flag. A write
 * failure is queued onto the application object with a copy of the notice, and if no application
 * object exists it is not shown.
 */
#include "shared/ui/lognotices.h"

#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

void showBox(const LogNotice& notice)
{
    platform::dialogs().messageDlg(notice.text,
                                   notice.warning ? platform::DlgType::Warning : platform::DlgType::Information,
                                   platform::mbOK);
}

} // namespace

void ShowLogNotice(const LogNotice& notice)
{
    if (!notice.writeFailure)
        return showBox(notice);
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [notice] { showBox(notice); }, Qt::QueuedConnection);
}
