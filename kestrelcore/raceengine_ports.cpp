#include "kestrelcore/dm2.h"
#include "kestrelcore/dm3.h"
#include "kestrelcore/raceengine.h"

void TDM3BoxPort::SendLBXLampCmd(const QString& name, bool on) { if (DM3) DM3->SendLBXLampCmd(name, on); }
void TDM3BoxPort::Lbx_ALLOFF() { if (DM3) DM3->Lbx_ALLOFF(); }
void TDM3BoxPort::ShortenCourseToggle(int nSecs) { if (DM3) DM3->ShortenCourseToggle(nSecs); }

void TDM2LinkPort::StopPolling() { if (DM2) DM2->StopPolling(); }
void TDM2LinkPort::StartPolling() { if (DM2) DM2->StartPolling(); }
bool TDM2LinkPort::Polling() { return DM2 && DM2->MsgPollTimer.Enabled(); }
void TDM2LinkPort::AddToSoMsgQueue(int msgID) { if (DM2) DM2->AddToSoMsgQueue(msgID); }
void TDM2LinkPort::ProcessSoMsgQueue() { if (DM2) DM2->ProcessSoMsgQueue(); }
void TDM2LinkPort::SetTxMsgRec(int iMsgNum) { if (DM2) DM2->SetTxMsgRec(iMsgNum); }
void TDM2LinkPort::SetTxMsgRec(int iMsgNum, const QString& text) { if (DM2) DM2->SetTxMsgRec(iMsgNum, text); }
int TDM2LinkPort::SignOnPC_State() { return DM2 ? DM2->SignOnPC_State : 0; }
QString TDM2LinkPort::LastTxMsgInfo() { return DM2 ? DM2->TxMsgRec.MsgInfo : QString(); }
