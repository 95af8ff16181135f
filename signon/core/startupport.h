#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace plover {

// What the start-up window asks of the data modules: connecting, the state of the connections,
// the clean-up of old message rows and the caption. TDM1 answers; tests give their own.
class TStartUpPort {
public:
    virtual ~TStartUpPort() = default;
    // Closes every connection left open before the start-up window; their names.
    virtual QStringList CloseOpenConnections() = 0;
    // Opens the three connections from a [DBServerConnection] list; true when the race data and
    // training connections are open. `sResultMsg` says what happened.
    virtual bool StartUpDB(const QStringList& settings, QString& sResultMsg) = 0;
    virtual bool RaceDataConnected() const = 0;
    virtual void CloseRaceData() = 0;
    virtual bool MessageConnectionOpen() const = 0;
    // Deletes the rows of the sign-on station's message table stamped before `before`.
    virtual bool DELETE_SoMsgs(const QDateTime& before) = 0;
    // The front window's caption for a connection text.
    virtual QString SetAppTitle(const QString& sConnectStr) const = 0;
};

} // namespace plover
