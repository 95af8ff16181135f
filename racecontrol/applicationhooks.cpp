/*
 * Implements the hint switch as a lazily created application event filter that drops tool-tip
 * events, plus the exception hook that marks entry refusals before handing the exception to the
 * data module.
 */
#include "racecontrol/applicationhooks.h"

#include "kestrelcore/dbconnections.h"
#include "platform/ui/maskedit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace kestrel {

namespace {

// Swallows the application's hint (tool-tip) events while hints are switched off.
class HintsOff final : public QObject {
public:
    using QObject::QObject;
    // Returning true consumes only ToolTip events; every other event passes on.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::ToolTip; }
};

} // namespace

void ApplyShowHint(bool show)
{
    // The QPointer goes null once the filter is deleted, so turning hints on twice deletes nothing
    // twice, and turning them off twice installs one filter.
    static QPointer<HintsOff> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (show || !app) {
        delete filter;
    } else if (!filter) {
        filter = new HintsOff(app);
        app->installEventFilter(filter);
    }
}

void HandleProgramException(TDBConnections& db, QObject* sender, const std::exception& e)
{
    TCaughtException caught;
    // An EDBEditError always counts as a refusal; any other exception counts only when a masked
    // edit sent it.
    if (dynamic_cast<const platform::EDBEditError*>(&e)) {
        caught.entryRefused = true;
        caught.className = QStringLiteral("EDBEditError");
    } else {
        caught.entryRefused = qobject_cast<platform::TMaskEdit*>(sender) != nullptr;
    }
    db.Data1_HandleException(e, caught);
}

} // namespace kestrel
