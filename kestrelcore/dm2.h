#pragma once
// Kestrel's end of the message link with the sign-on station: composes and writes Kestrel's
// messages into pro_info, defers some of them in a queue, polls so_info for the sign-on station's
// rows and keeps what it learns as SignOnPC_State.
#include "platform/db/connection.h"
#include "platform/ui/uitimer.h"
#include "kestrelcore/dbconnections.h"
#include "shared/msglink.h"

#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>

class TDM1;
struct TRaceRecord;

class TDM2 : public QObject {
    Q_OBJECT
public:
    // What the link needs from windows and units that are not the database's. Every member may
    // stay empty (a harmless default is used), so the module also runs alone in a test.
    struct Hooks {
        // ThisRace as the messages carry it.
        std::function<msglink::TProMsgRace()> thisRace;
        // The race-control window's clock display (LedLblRaceTime) as "hh:mm:ss".
        std::function<QString()> raceClockText;
        // TDM1.KlaxonIsOn: rows are left for a later tick while the klaxon sounds.
        std::function<bool()> klaxonIsOn;
        // The main window's "NO Polling" check box (cbNOPolling).
        std::function<bool()> noPolling;
    };

    // `conns` is TDM1's connection component: the link runs on its DB2, with its retries,
    // reconnect and keep-alive. The constructor binds conns' polling and posting hooks to this module.
    explicit TDM2(TDBConnections& conns, int soMsgPollInterval = 670, QObject* parent = nullptr);
    ~TDM2() override;
    TDM2(const TDM2&) = delete;
    TDM2& operator=(const TDM2&) = delete;

    void setHooks(Hooks h) { hooks_ = std::move(h); }
    // Binds the hooks that DM1 answers: ThisRace, the race clock display, the klaxon.
    void BindDM1(TDM1& dm1);
    // What the messages carry of a race record.
    static msglink::TProMsgRace ProMsgRaceOf(const TRaceRecord& race);
    Hooks& hooks() { return hooks_; }

    // The link's own connection (TDBConnections::DB2; its parameters are those of DB1).
    platform::Connection& DB2;
    // The polling tick (disabled at creation); its OnTimer runs MsgPollTimerTimer.
    platform::TUITimer MsgPollTimer;

    // State
    int SoLastID = 0;         // uiID of the last so_info row handled; below 1: no baseline yet
    int SignOnPC_State = 0;   // the last id acknowledged by the sign-on station
    bool MsgPollOn() const { return msgPollOn_; }
    void SetMsgPollOn(bool on);
    bool IsPostingMsg = false;   // true while one message is composed and written
    TProSoRecord TxMsgRec;       // the message being sent
    TProSoRecord RxMsgRec;       // the last row read
    const std::deque<int>& SoMsgQueue() const { return soMsgQueue_; }

    // Sending. Both forms return whether the row was written.
    bool SetTxMsgRec(int iMsgNum);                                // short form
    bool SetTxMsgRec(int iMsgNum, const QString& sMsgBigStuff);   // long form
    bool PostTxMsgRec(TProSoRecord& rec);
    void AddToSoMsgQueue(int msgID);
    void ProcessSoMsgQueue();
    void RequestSignOn_Status();

    // Receiving.
    void StartPolling();
    void StopPolling();
    void SetPollMsgTimerDelay(int iVal);
    void SetStartupUpPollState();
    void MsgPollTimerTimer();
    void ProcessSoMsg(const TProSoRecord& row);
    bool ReadRxMsgRec(TProSoRecord& rec, const TProSoRecord& row);
    void DoMsgActions();

    // The helm names for the add-boat dialog (SQLdsBoats), on DB2. Throws platform::DbError.
    QStringList HelmNames();

    // Most so_info rows fetched by one poll tick; rows beyond it are taken on the next tick.
    static constexpr int MaxRowsPerTick = 50;

Q_SIGNALS:
    // The windows show these.
    void ShowPollingStatus(bool pollingOn);           // ASTBtnPollStatus down, sbPollStatus enabled
    void ShowSignOnStatus(int state);                 // MainForm.ShowSignOnStatus
    void SetGridRaceStatus();                         // MainForm.SetGridRaceStatus (current row)
    void SetGridPLOVERACKStatus(int msgId);           // MainForm.SetGridPLOVERACKStatus
    void HideStartMsg();                              // RaceCtrl.LblStartMsg hidden
    void SignOnStatusLabelVisible(bool visible);      // RaceCtrl.LblSignOnStatus ("SignOn is now Closed")

private:
    TDBConnections& conns_;
    Hooks hooks_;
    bool msgPollOn_ = false;
    bool resumePolling_ = false;   // polling stopped for a reconnect of DB2
    int soMsgPollInterval_;
    std::deque<int> soMsgQueue_;
    int lastProID_ = -1;   // uiID of the last pro_info row this module wrote; -1 before the first
};

// The design's global instance; created at start-up, nullptr before and after.
extern TDM2* DM2;
