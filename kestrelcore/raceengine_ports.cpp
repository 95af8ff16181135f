/*
 * Forwards each control-box call of TBoxSocket to box_ and each message-link call of TLinkSocket
 * to link_. When nothing is attached, no call reaches anything: bool calls return false,
 * SignOnStationState returns 0, LastTxMsgInfo returns an empty string, and void calls do nothing.
 */
#include "kestrelcore/raceengine.h"

bool TBoxSocket::SendLBXLampCmd(const QString& name, bool on) { return box_ && box_->SendLBXLampCmd(name, on); }
bool TBoxSocket::Lbx_ALLOFF() { return box_ && box_->Lbx_ALLOFF(); }
bool TBoxSocket::ShortenCourseToggle(int nSecs) { return box_ && box_->ShortenCourseToggle(nSecs); }

void TLinkSocket::StopPolling() { if (link_) link_->StopPolling(); }
void TLinkSocket::StartPolling() { if (link_) link_->StartPolling(); }
bool TLinkSocket::Polling() { return link_ && link_->Polling(); }
void TLinkSocket::AddToSoMsgQueue(int msgID) { if (link_) link_->AddToSoMsgQueue(msgID); }
void TLinkSocket::ProcessSoMsgQueue() { if (link_) link_->ProcessSoMsgQueue(); }
bool TLinkSocket::SetTxMsgRec(int iMsgNum) { return link_ && link_->SetTxMsgRec(iMsgNum); }
bool TLinkSocket::SetTxMsgRec(int iMsgNum, const QString& text) { return link_ && link_->SetTxMsgRec(iMsgNum, text); }
// 0 is also what the link reports when the sign-on station gave no answer, so callers treat both
// cases the same.
int TLinkSocket::SignOnStationState() { return link_ ? link_->SignOnStationState() : 0; }
QString TLinkSocket::LastTxMsgInfo() { return link_ ? link_->LastTxMsgInfo() : QString(); }
