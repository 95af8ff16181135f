#include "kestrelcore/dm2.h"
#include "kestrelcore/dm3.h"
#include "kestrelcore/raceengine.h"

void TDM3BoxPort::SendLBXLampCmd(const QString& name, bool on) { dm3_.SendLBXLampCmd(name, on); }
void TDM3BoxPort::Lbx_ALLOFF() { dm3_.Lbx_ALLOFF(); }
void TDM3BoxPort::ShortenCourseToggle(int nSecs) { dm3_.ShortenCourseToggle(nSecs); }

void TDM2LinkPort::StopPolling() { dm2_.StopPolling(); }
void TDM2LinkPort::StartPolling() { dm2_.StartPolling(); }
bool TDM2LinkPort::Polling() { return dm2_.MsgPollTimer.Enabled(); }
void TDM2LinkPort::AddToSoMsgQueue(int msgID) { dm2_.AddToSoMsgQueue(msgID); }
void TDM2LinkPort::ProcessSoMsgQueue() { dm2_.ProcessSoMsgQueue(); }
void TDM2LinkPort::SetTxMsgRec(int iMsgNum) { dm2_.SetTxMsgRec(iMsgNum); }
void TDM2LinkPort::SetTxMsgRec(int iMsgNum, const QString& text) { dm2_.SetTxMsgRec(iMsgNum, text); }
int TDM2LinkPort::SignOnPC_State() { return dm2_.SignOnPC_State; }
QString TDM2LinkPort::LastTxMsgInfo() { return dm2_.TxMsgRec.MsgInfo; }

void TBoxSocket::SendLBXLampCmd(const QString& name, bool on) { if (box_) box_->SendLBXLampCmd(name, on); }
void TBoxSocket::Lbx_ALLOFF() { if (box_) box_->Lbx_ALLOFF(); }
void TBoxSocket::ShortenCourseToggle(int nSecs) { if (box_) box_->ShortenCourseToggle(nSecs); }

void TLinkSocket::StopPolling() { if (link_) link_->StopPolling(); }
void TLinkSocket::StartPolling() { if (link_) link_->StartPolling(); }
bool TLinkSocket::Polling() { return link_ && link_->Polling(); }
void TLinkSocket::AddToSoMsgQueue(int msgID) { if (link_) link_->AddToSoMsgQueue(msgID); }
void TLinkSocket::ProcessSoMsgQueue() { if (link_) link_->ProcessSoMsgQueue(); }
void TLinkSocket::SetTxMsgRec(int iMsgNum) { if (link_) link_->SetTxMsgRec(iMsgNum); }
void TLinkSocket::SetTxMsgRec(int iMsgNum, const QString& text) { if (link_) link_->SetTxMsgRec(iMsgNum, text); }
int TLinkSocket::SignOnPC_State() { return link_ ? link_->SignOnPC_State() : 0; }
QString TLinkSocket::LastTxMsgInfo() { return link_ ? link_->LastTxMsgInfo() : QString(); }
