// The session triplet handlers. Each checks the state it needs, calls the controller and the
// capability registry, moves the state and stores the condition code of a refusal.
#include <cstring>

#include "CCapMgr.h"
#include "CTwException.h"
#include "sCapDesc.h"
#include "tpm.h"

namespace tpm {
namespace {

TW_UINT16 Refuse(TW_UINT16 rc, TW_UINT16 cc) {
  sTwStatus = cc;
  return rc;
}

// Handlers whose controller work is not part of this build refuse plainly.
TW_UINT16 NotAvailable() { return Refuse(TWRC_FAILURE, TWCC_BUMMER); }

// The capability the host's structure names, in the open session's registry.
CCapability* HostCapability(char* data) {
  if (!data) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  CCapMgr* mgr = CCapMgr::GetCapMgr();
  if (!mgr) CTwException::Throw(TWRC_FAILURE, TWCC_SEQERROR);
  return mgr->GetCapability(reinterpret_cast<TW_CAPABILITY*>(data)->Cap, true);
}

// Runs one container operation for the host; a refusal becomes the result and the stored code.
template <class Op>
TW_UINT16 CapabilityCall(char* data, Op op) {
  try {
    op(HostCapability(data), reinterpret_cast<TW_CAPABILITY*>(data));
    return TWRC_SUCCESS;
  } catch (const CTwException& e) {
    return Refuse(e.GetResult(), e.GetCondition());
  }
}

}  // namespace

TW_UINT16 IdentityGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return TWRC_FAILURE; }

TW_UINT16 IdentityOpenDs(TW_IDENTITY* origin, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateFrameworkOpen) return TWRC_FAILURE;
  if (origin) sAppIdentity = *origin;
  if (data) {
    // The source keeps the Id the manager gave it here, also when the session started earlier.
    std::memcpy(&sIdentity.Id, data, sizeof sIdentity.Id);
    std::memcpy(data, &sIdentity, sizeof sIdentity);
  }
  // A session that cannot be set up is taken down again before the refusal.
  try {
    CCapMgr* mgr = new CCapMgr;  // current until MSG_CLOSEDS
    mgr->MakeCapability(sCapDesc, sNumOfCapDesc);
  } catch (const CTwException& e) {
    Close();
    return Refuse(TWRC_FAILURE, e.GetCondition());
  } catch (...) {
    Close();
    return Refuse(TWRC_FAILURE, TWCC_BUMMER);
  }
  sState = kTwainStateSourceOpen;
  return TWRC_SUCCESS;
}

TW_UINT16 IdentityCloseDs(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  if (sState != kTwainStateSourceOpen) return Refuse(TWRC_FAILURE, TWCC_OPERATIONERROR);
  sState = kTwainStateFrameworkOpen;
  std::memset(&sAppIdentity, 0, sizeof sAppIdentity);
  Close();
  return TWRC_SUCCESS;
}

TW_UINT16 CapabilityGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) { c->GetItem(cap); });
}

TW_UINT16 CapabilityGetCurrent(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) { c->GetCurrentItem(cap); });
}

TW_UINT16 CapabilityGetDefault(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) { c->GetDefaultItem(cap); });
}

TW_UINT16 CapabilitySet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateSourceOpen) {
    TW_UINT16 id = data ? reinterpret_cast<TW_CAPABILITY*>(data)->Cap : 0;
    if (!IsPermitted(kAskSetOutsideState4, &id)) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  }
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) {
    c->SetItem(cap);
    c->SetApplicationSettingFlag(true);
  });
}

// Answers the default; the current value stays as it is.
TW_UINT16 CapabilityReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateSourceOpen) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) { c->GetDefaultItem(cap); });
}

TW_UINT16 ProcessEvent(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (data) reinterpret_cast<TW_EVENT*>(data)->TWMessage = MSG_NULL;
  return TWRC_NOTDSEVENT;
}
TW_UINT16 PendingGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return NotAvailable(); }
TW_UINT16 PendingReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return NotAvailable(); }
TW_UINT16 PendingEndXfer(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 SetupMemGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return NotAvailable(); }
TW_UINT16 DisableSource(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 EnableSource(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return NotAvailable(); }
TW_UINT16 EnableUIOnly(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return NotAvailable(); }
TW_UINT16 ImageInfoGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return NotAvailable(); }
TW_UINT16 ImageLayoutGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 ImageLayoutGetDefault(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 ImageLayoutSet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 ImageLayoutReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 ImageMemXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 ImageNativeXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 ImageFileXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}

}  // namespace tpm
