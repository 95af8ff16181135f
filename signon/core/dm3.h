#pragma once
#include "platform/db/clientdataset.h"
#include "platform/db/connection.h"
#include "platform/timer/uitimer.h"
#include "shared/msglink.h"

#include <QObject>
#include <QStringList>

class TDBSession;

namespace plover {

struct TRaceRecord;

// DM3 in Plover: its end of the message link (in Kestrel, DM3 is the control box and DM2 the
// link). It reads race control's rows in pro_info, acts on each (through the signals below, which
// the composition root connects to the windows), answers it in so_info, replays the race day's
// recent messages at start and runs Plover's own race clock.
class TDM3 : public QObject {
    Q_OBJECT
public:
    explicit TDM3(int pollIntervalMs, QObject* parent = nullptr);
    ~TDM3() override;

    platform::Connection DB2{QStringLiteral("DB2")};
    platform::ClientDataSet cds_SoInfo{&DB2};   // the newest rows Plover wrote
    platform::ClientDataSet cds_ProInfo{&DB2};  // the newest rows race control wrote
    platform::TUITimer PollTimer{nullptr, 760, false};
    platform::TUITimer RaceTimer{nullptr, 998, false};

    // What the link needs of the rest of the program: the session's retry rule for its writes,
    // the current race record it fills, and whether this station only listens (a second sign-on
    // station writes no answers).
    void Attach(TDBSession* session, TRaceRecord* thisRace);
    bool SignOnSlave = false;

    bool IsPolling() const { return PollTimer.Enabled(); }
    void StartPolling() { PollTimer.SetEnabled(true); }
    void StopPolling() { PollTimer.SetEnabled(false); }
    // A new period starts now (the next poll comes a whole interval later).
    void RestartPollTimer();
    // Opens the datasets that are closed; true when both are open.
    bool OpenMessageDataSets();
    bool MessageDataSetsOpen() const { return cds_SoInfo.active() && cds_ProInfo.active(); }

    // ---- the link ----
    int ProLastID = 0;          // uiID of the last pro_info row handled
    int PRO_State = 0;          // race control's state: the id of the last row read (0 off line, 9 shut down)
    int SignOnPC_State = 1;     // own state: the last id sent when below 2 or above 10
    QString SignOnPC_StateName = QStringLiteral("On-Line");
    int RaceSecs = 0;           // Plover's race clock, negative before the first start
    bool BoatStart = false;     // the race's starts are signalled from a committee boat
    // Race control has opened sign-on (21..29) and not closed it since (a new race, the sign-on's
    // close, the finish, an abandonment, a reset or the shut-down).
    bool SignOnOpen() const { return signOnOpen_; }
    int Tag = 0;                // 1 once Plover has announced itself
    TProSoRecord RxMsgRec;      // the row being handled
    TProSoRecord TxMsgRec;      // the last answer composed
    QStringList FlightList;     // "Flight" + k + "=" + text of the last flight list
    // The programme row (1..9) of the race race control last named by a message of a race
    // decade; a cancelled postponement restores the state of that row.
    int ProgrammeRow = 0;
    // Every row handled in a tick; more than this wait for the next tick (oldest first).
    static constexpr int MaxRowsPerTick = 50;

    // The poll interval from the settings (300..10000 ms, else left alone).
    void SetProMsgPollInterval(int ms);
    // The developer menu's choice: interval set and polling on.
    void setPollMsgTimer_Delay(int ms);
    // Announce (1) and replay the race day's recent messages; once, at the front window's first activation.
    void SetStartupPollState();
    // One poll: every row above ProLastID, oldest first. A tick arriving while one runs (inside a
    // pause or a modal window of an action), or while another call waits for the server, does
    // nothing: the rows wait for the next tick.
    void ProMsgPollTimerTimer();
    // Handles one row read from pro_info.
    void ProcessProMsg(const TProSoRecord& row);
    void DoMsgActions();
    // The current race from a race descriptor (without the boat-start mark).
    void SetEventInfo(const QString& descriptor);
    // Short form (the fixed texts of 0..10) and long form of the answer; false when nothing was
    // written (a second station, an id that is never answered) or the write failed.
    bool SetTxMsgRec(int msgId);
    bool SetTxMsgRec(int msgId, const QString& text);
    bool PostTxMsgRec(TProSoRecord& rec);
    void RaceTimerTimer();
    bool InTick() const { return inTick_; }
    // Answers that could not be written (the connection stayed away): kept, written before the next read.
    int PendingAnswers() const { return static_cast<int>(pending_.size()); }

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

    // The race a restart's replay names was finished or abandoned by race control meanwhile (as
    // the race table says; not known counts as not ended).
    bool RaceHasEnded(const msglink::TReplayedRace& race);

Q_SIGNALS:
    // ---- what the windows show (connected by the composition root) ----
    void StatusChanged();                              // front window: both stations' states
    void AnswerWritten(int msgId);                     // front window: this station "Online"
    void RaceStateChanged(int state, const QString& text);   // both race-state labels (empty text hides them)
    void RaceStateHidden();
    void FlightEvent(int state);                       // flight list header, footer and marks
    void FlightListLoaded(const QStringList& flights);
    void FlightListVisible(bool visible);
    void RaceHeaderChanged(const QString& raceDisplay);     // flight list's header and footer
    void RaceTimeChanged(int secs);                    // Plover's race clock
    void RaceTimeVisible(bool visible);
    void SignOnReset();                                // sign-on window reset (1, 2, 11..19, 101)
    void CloseSignOnWindow();
    void OpenSignOnWindow();                           // 21..29: shown and its classes loaded
    void SignOnOpenChanged(bool open);                 // SignOnOpen() changed
    void CancelConfirmation();                         // 11..19: an open confirmation box is cancelled
    void CloseRegisterWindow();
    void TrainingButtonHidden();
    void EventRaceChanged();                           // 11..19, 21..29: mode, boats and the event's races
    void SignOnDateChanged(const QString& sqlDate);    // 20
    void ShowDayResults();
    void HideDayResults();
    void SignOnClosed(const QString& eventName);       // 61..69: the event joins the results list
    void HeartbeatEnabled(bool on);
    void CopyLogs(int days);
    void UnknownRequest(const QString& text);          // shown to the helm
    void ShutDownOrdered();                            // 9: the program closes with 15000
    void LinkError(const QString& text);               // a database failure of the link, in the helm's words
    void LinkWorking();                                // a poll read race control's rows and nothing waits

private:
    void handleRow(const TProSoRecord& row);
    bool writePending();
    msglink::TSoAnswerContext context() const;
    void setRaceClockRunning(bool on);
    void setSignOnOpen(bool open);

    TDBSession* session_ = nullptr;
    TRaceRecord* thisRace_ = nullptr;
    TRaceRecord* ownRace_ = nullptr;   // when nothing is attached
    bool inTick_ = false;
    bool replaying_ = false;   // a restart's replay is being handled
    bool signOnOpen_ = false;
    bool pollingBeforeReconnect_ = false;
    std::vector<TProSoRecord> pending_;
};

// The design's global instance; set by the composition root while it lives.

} // namespace plover
