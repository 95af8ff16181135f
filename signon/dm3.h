#pragma once
#include "platform/db/clientdataset.h"
#include "platform/db/connection.h"
#include "platform/ui/uitimer.h"

#include <QObject>

namespace plover {

// Plover's message-link module: the connection DB2 and the two message tables' datasets, and
// the poll timer. (Reading and answering race control's messages joins it with the link itself.)
class TDM3 : public QObject {
    Q_OBJECT
public:
    explicit TDM3(int pollIntervalMs, QObject* parent = nullptr);
    ~TDM3() override;

    platform::Connection DB2{QStringLiteral("DB2")};
    platform::ClientDataSet cds_SoInfo{&DB2};   // the newest rows Plover wrote
    platform::ClientDataSet cds_ProInfo{&DB2};  // the newest rows race control wrote
    platform::TUITimer PollTimer{nullptr, 760, false};

    bool IsPolling() const { return PollTimer.Enabled(); }
    void StartPolling() { PollTimer.SetEnabled(true); }
    void StopPolling() { PollTimer.SetEnabled(false); }
    // A new period starts now (the next poll comes a whole interval later).
    void RestartPollTimer();
    // Opens the datasets that are closed; true when both are open.
    bool OpenMessageDataSets();
    bool MessageDataSetsOpen() const { return cds_SoInfo.active() && cds_ProInfo.active(); }

public Q_SLOTS:
    // The session is about to reopen a connection / has reopened it.
    void onReconnecting(platform::Connection* conn);
    void onReconnected(platform::Connection* conn, bool ok);
    // The exception handler met a lost connection: polling waits for the recovery.
    void onConnectionLost();
    // The exception handler has done its part: the datasets are reopened and polling runs again.
    void onDatabaseErrorHandled();
    // Old rows of so_info were deleted: the dataset reads the table again.
    void onSoMsgsDeleted();

private:
    bool pollingBeforeReconnect_ = false;
};

// The design's global instance; set by the composition root while it lives.
extern TDM3* DM3;

} // namespace plover
