#pragma once
// A control box and a message link that a test swaps or drops under a race that goes on (a message
// link made again as after a restart of Kestrel, a box opened after the race is made): each call
// goes to the port plugged in, and does nothing (false, state 0) while none is. The program has
// no such thing: its race drives DM3 and DM2 themselves.
#include "kestrelcore/raceports.h"

namespace testsupport {

class SwitchableBox final : public RaceBoxPort {
public:
    void Plug(RaceBoxPort* box) { box_ = box; }
    bool SendLBXLampCmd(const QString& name, bool on) override { return box_ && box_->SendLBXLampCmd(name, on); }
    bool Lbx_ALLOFF() override { return box_ && box_->Lbx_ALLOFF(); }
    bool ShortenCourseToggle(int nSecs) override { return box_ && box_->ShortenCourseToggle(nSecs); }

private:
    RaceBoxPort* box_ = nullptr;
};

class SwitchableLink final : public RaceLinkPort {
public:
    void Plug(RaceLinkPort* link) { link_ = link; }
    void StopPolling() override
    {
        if (link_)
            link_->StopPolling();
    }
    void StartPolling() override
    {
        if (link_)
            link_->StartPolling();
    }
    bool Polling() override { return link_ && link_->Polling(); }
    void AddToSoMsgQueue(int msgID) override
    {
        if (link_)
            link_->AddToSoMsgQueue(msgID);
    }
    void ProcessSoMsgQueue() override
    {
        if (link_)
            link_->ProcessSoMsgQueue();
    }
    bool SetTxMsgRec(int iMsgNum) override { return link_ && link_->SetTxMsgRec(iMsgNum); }
    bool SetTxMsgRec(int iMsgNum, const QString& text) override { return link_ && link_->SetTxMsgRec(iMsgNum, text); }
    int SignOnStationState() override { return link_ ? link_->SignOnStationState() : 0; }
    QString LastTxMsgInfo() override { return link_ ? link_->LastTxMsgInfo() : QString(); }
    void AskSignOnAlive(std::function<void()> known) override
    {
        if (link_)
            link_->AskSignOnAlive(std::move(known));
        else
            known();
    }

private:
    RaceLinkPort* link_ = nullptr;
};

} // namespace testsupport
