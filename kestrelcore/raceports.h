#pragma once
#include <functional>
// What the race (its engine and its state actions) asks of the control box and of the message
// link: DM3 and DM2 in the program, recorders in the tests.
#include <QString>

// The control box: lamps, shortened-course flashing, all-off. The program's DM3 is this port.
// Each returns false when the command did not reach the box.
class RaceBoxPort {
public:
    virtual ~RaceBoxPort() = default;
    virtual bool SendLBXLampCmd(const QString& name, bool on) = 0;
    virtual bool Lbx_ALLOFF() = 0;
    virtual bool ShortenCourseToggle(int nSecs) = 0;
};

// Kestrel's end of the message link. The program's DM2 is this port.
class RaceLinkPort {
public:
    virtual ~RaceLinkPort() = default;
    virtual void StopPolling() = 0;
    virtual void StartPolling() = 0;
    // Whether the sign-on station's messages are being polled.
    virtual bool Polling() = 0;
    virtual void AddToSoMsgQueue(int msgID) = 0;
    virtual void ProcessSoMsgQueue() = 0;
    // Both forms return whether the message was written.
    virtual bool SetTxMsgRec(int iMsgNum) = 0;
    virtual bool SetTxMsgRec(int iMsgNum, const QString& sMsgBigStuff) = 0;
    // The last id the sign-on station acknowledged (its SignOnPC_State).
    virtual int SignOnStationState() = 0;
    // The text of the last message sent (its MsgInfo).
    virtual QString LastTxMsgInfo() = 0;
    // Asks the sign-on station whether it is still there and calls `known` once that is known:
    // its answer read, or no answer within the link's bound (SignOnStationState is then 0). It may
    // be called at once; the caller never waits for it.
    virtual void AskSignOnAlive(std::function<void()> known) { known(); }
};
