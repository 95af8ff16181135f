/*
 * Holds the message link: the connection DB2, one dataset each for the newest 20 rows of so_info
 * and pro_info, and the poll timer. The slots tie the datasets and polling to the connection's
 * life. A reconnect closes the datasets and remembers whether polling ran, so it can restart it
 * afterwards. A lost connection stops polling, and a handled error reopens the datasets and starts
 * polling again. The datasets are opened only while DB2 is connected, and open failures are
 * logged, not thrown.
 */
#include "signon/dm3.h"

#include "shared/log.h"

namespace plover {

TDM3* DM3 = nullptr;

namespace {
QString newestRows(const char* table)
{
    // The newest rows come first by uiID; the table names are fixed literals inside this file.
    return QStringLiteral("SELECT uiID, uiMsgID, uiMsgInfo, uiBigStuff, uiLastUpdated FROM ") + QLatin1String(table)
           + QStringLiteral(" ORDER BY uiID DESC LIMIT 20");
}
} // namespace

TDM3::TDM3(int pollIntervalMs, QObject* parent) : QObject(parent)
{
    PollTimer.SetInterval(pollIntervalMs);
    cds_SoInfo.setCommandText(newestRows("so_info"));
    cds_SoInfo.setKeyFields({QStringLiteral("uiID")});
    cds_ProInfo.setCommandText(newestRows("pro_info"));
    cds_ProInfo.setKeyFields({QStringLiteral("uiID")});
}

TDM3::~TDM3()
{
    // The timer stops first so no poll runs while the datasets and then DB2 close. DM3 is cleared
    // only if it points at this instance.
    PollTimer.SetEnabled(false);
    cds_SoInfo.close();
    cds_ProInfo.close();
    DB2.close();
    if (DM3 == this)
        DM3 = nullptr;
}

void TDM3::RestartPollTimer()
{
    // Switching off and on starts a fresh period; a stopped timer stays stopped.
    if (!PollTimer.Enabled())
        return;
    PollTimer.SetEnabled(false);
    PollTimer.SetEnabled(true);
}

bool TDM3::OpenMessageDataSets()
{
    for (platform::ClientDataSet* cds : {&cds_SoInfo, &cds_ProInfo}) {
        if (cds->active() || !DB2.isConnected())
            continue;
        try {
            cds->open();
        } catch (const platform::DbError& e) {
            LogMsg(QStringLiteral("*** Message datasets: could not open: ") + e.message(), 0);
        }
    }
    return MessageDataSetsOpen();
}

void TDM3::onReconnecting(platform::Connection* conn)
{
    if (conn != &DB2)
        return;
    // The flag lets onReconnected resume polling only when it ran before.
    pollingBeforeReconnect_ = IsPolling();
    StopPolling();
    cds_SoInfo.close();
    cds_ProInfo.close();
}

void TDM3::onReconnected(platform::Connection* conn, bool ok)
{
    if (conn != &DB2)
        return;
    if (ok)
        OpenMessageDataSets();
    // Polling resumes even when the reconnect failed and the datasets stayed closed.
    if (pollingBeforeReconnect_)
        StartPolling();
    pollingBeforeReconnect_ = false;
}

void TDM3::onConnectionLost() { StopPolling(); }

void TDM3::onDatabaseErrorHandled()
{
    if (OpenMessageDataSets())
        LogMsg(QStringLiteral("+++ Data1_HandleException() checked: cds_SoInfo and cds_ProInfo should now be OPEN"), 0);
    // Polling starts whether or not both datasets opened.
    StartPolling();
}

void TDM3::onSoMsgsDeleted()
{
    if (!DB2.isConnected())
        return;
    try {
        // An open dataset is read again; a closed one is opened instead.
        if (cds_SoInfo.active())
            cds_SoInfo.refresh();
        else
            cds_SoInfo.open();
    } catch (const platform::DbError& e) {
        LogMsg(QStringLiteral("*** so_info dataset: could not read: ") + e.message(), 0);
    }
}

} // namespace plover
