#pragma once
// Kestrel's end of the message link with the sign-on station: composes and writes Kestrel's
// messages into pro_info, defers some of them in a queue, polls so_info for the sign-on station's
// rows and keeps what it learns as SignOnPC_State.
#include "platform/db/connection.h"
#include "platform/timer/uitimer.h"
#include "kestrelcore/dbconnections.h"
#include "kestrelcore/raceports.h"
#include "shared/msglink.h"

#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class TDM1;
struct TRaceRecord;

// What the link asks of the race of the day (DM1 in the program).
class LinkRacePort {
public:
    virtual ~LinkRacePort() = default;
    // ThisRace as the messages carry it.
    virtual msglink::TProMsgRace ThisRace() = 0;
    // The race clock as race control shows it (LedLblRaceTime), "hh:mm:ss"; "-hh:mm:ss" while it
    // counts down.
    virtual QString RaceClockText() = 0;
    // Rows are left for a later tick while the klaxon sounds.
    virtual bool KlaxonIsOn() = 0;
};

// DM2 in Kestrel: the message link, which the race engine and the race state use as their link
// port. (In Plover the message link is DM3.)
class TDM2 : public QObject, public RaceLinkPort {
    Q_OBJECT
public:
    // `conns` is TDM1's connection component: the link runs on its DB2, with its retries,
    // reconnect and keep-alive; polling pauses while DB2 is reopened.
    TDM2(TDBConnections& conns, LinkRacePort& race, int soMsgPollInterval = 670, QObject* parent = nullptr);
    ~TDM2() override;
    TDM2(const TDM2&) = delete;
    TDM2& operator=(const TDM2&) = delete;

    // What the messages carry of a race record.
    static msglink::TProMsgRace ProMsgRaceOf(const TRaceRecord& race);

    // The main window's "NO Polling" box (cbNOPolling): polling is not started while it is set.
    bool NoPolling = false;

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
    bool SetTxMsgRec(int iMsgNum) override;                                // short form
    bool SetTxMsgRec(int iMsgNum, const QString& sMsgBigStuff) override;   // long form
    bool PostTxMsgRec(TProSoRecord& rec);
    void AddToSoMsgQueue(int msgID) override;
    void ProcessSoMsgQueue() override;
    void RequestSignOn_Status();

    // Receiving.
    void StartPolling() override;
    void StopPolling() override;
    bool Polling() override { return MsgPollTimer.Enabled(); }
    int SignOnStationState() override { return SignOnPC_State; }
    // The text of the last message sent about the race: a status request (10) only asks whether
    // the station is there, so the boat-start mark of the race's last message stays.
    QString LastTxMsgInfo() override { return lastRaceMsgInfo_; }
    void SetPollMsgTimerDelay(int iVal);
    // The baseline: the newest so_info row is taken as handled (not acted on). False when it
    // could not be read (the next poll tries again).
    bool SetStartupUpPollState();
    // Kestrel's start, before its first message: the baseline is taken now (on the race work
    // queue, ahead of the message), so that every answer to this run's messages is acted on,
    // even one written before the first poll.
    void TakeStartBaseline();
    // The baseline is taken: rows above SoLastID are the station's news.
    bool HasBaseline() const { return SoLastID >= 1 || baselineTaken_; }
    void MsgPollTimerTimer();
    void ProcessPolledRows(const std::vector<TProSoRecord>& rows);
    void ShowSignOnErrors();
    void ApplyNewestSoRow(const TProSoRecord& newest);
    // Reads the sign-on station's newest row on the race work queue and takes its state; with
    // `takesBaseline` a read that worked is the start's baseline even when the table is empty.
    void ReadNewestSoRow(const QString& what, bool takesBaseline);
    void ProcessSoMsg(const TProSoRecord& row);
    bool ReadRxMsgRec(TProSoRecord& rec, const TProSoRecord& row);
    void DoMsgActions();

    // The helm names for the add-boat dialog (SQLdsBoats), on DB2. Throws platform::DbError.
    QStringList HelmNames();

    // Most so_info rows fetched by one poll tick; rows beyond it are taken on the next tick.
    static constexpr int MaxRowsPerTick = 50;

    // A sign-on station that died without writing 0 (killed, power or network lost) answers
    // nothing. The station answers a status request (10), a race set as next (11..19) and the
    // race details and sign-on opened (20..29) within one of its polls (760 ms by default); a poll
    // of ours reads the answer within one poll interval. Left unanswered for one poll interval
    // plus this margin, counted from the first poll after the request that read so_info, such a
    // request makes the station not alive (state 0). The margin leaves room for a station on a
    // slow server; any row it writes later makes it alive again.
    static constexpr int AnswerMarginMs = 5000;
    int AnswerBoundMs() const { return MsgPollTimer.Interval() + AnswerMarginMs; }
    static bool AlwaysAnswered(int msgId) { return msgId >= 10 && msgId <= 29; }
    // The request waiting for its answer (0: none).
    int AwaitedAnswerTo() const { return awaitedRequest_; }

    // Whether the station is still there is known before START acts: it is asked (10) and
    // `known` runs once a poll has read a row it wrote since, or once the bound has passed without
    // one (the state is then 0). `known` runs from the event loop, never inside a poll; at once
    // when nothing can be asked (no polling, the request not written).
    void AskSignOnAlive(std::function<void()> known) override;
    // While sign-on is open the station is asked this often, so that the main window and race
    // control show a station that died between requests as "Offline" without waiting for a tap.
    static constexpr int SignOnOpenAskMs = 15000;

Q_SIGNALS:
    // The windows show these.
    void ShowPollingStatus(bool pollingOn);           // ASTBtnPollStatus down, sbPollStatus enabled
    void ShowSignOnStatus(int state);                 // MainForm.ShowSignOnStatus
    void SetGridRaceStatus();                         // MainForm.SetGridRaceStatus (current row)
    void SetGridPLOVERACKStatus(int msgId);           // MainForm.SetGridPLOVERACKStatus
    void HideStartMsg();                              // RaceCtrl.LblStartMsg hidden
    void SignOnStatusLabelVisible(bool visible);      // RaceCtrl.LblSignOnStatus ("SignOn is now Closed")
    // The link's start-up read failed, or the sign-on station sent error codes: the text the race
    // officer reads.
    void problemFound(const QString& text);

private:
    TDBConnections& conns_;
    LinkRacePort& race_;
    bool msgPollOn_ = false;
    bool resumePolling_ = false;   // polling stopped for a reconnect of DB2
    int soMsgPollInterval_;
    std::deque<int> soMsgQueue_;
    int lastProID_ = -1;
    QString lastRaceMsgInfo_;    // MsgInfo of the last message sent other than a status request
    int lastRaceMsgId_ = 0;      // and its id
    bool pollReading_ = false;   // a poll read is on the race work queue
    bool baselineTaken_ = false; // SoLastID is the baseline (0 too: the table was empty)
    QStringList unknownIds_;     // error codes of the sign-on station not yet shown
    bool errorNoticeOpen_ = false;   // uiID of the last pro_info row this module wrote; -1 before the first
    bool startupReadFailed_ = false; // said once; a poll at every tick would say it again and again
    int awaitedRequest_ = 0;         // the oldest request left unanswered (0: none)
    qint64 awaitedSinceMs_ = -1;     // the first poll that could have read its answer (-1: none yet)
    // A poll read the rows above SoLastID: an answer, or one more poll without it. True when the
    // station was taken as not alive.
    bool checkAnswered(bool anyRow);
    // The station not alive: logged, state 0 shown.
    void signOnNotAlive(const QString& why);
    // Asking whether the station is there (START, and while sign-on is open).
    std::vector<std::function<void()>> aliveWaiters_;
    qint64 aliveAskedAtMs_ = -1;     // when the waiters' request was sent
    qint64 lastRequestMs_ = -1;      // when the last always-answered request was written
    bool probing_ = false;           // a status request only asks: it changes no state of ours
    bool askStatus();
    void tellAliveWaiters();
    // A poll tick: the waiters' bound, and the station asked while sign-on is open.
    void checkAliveOnTick();
};
