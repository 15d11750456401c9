// The session triplet handlers. Each checks the state it needs, calls the controller and the
// capability registry, moves the state and stores the condition code of a refusal.
#include <cstring>

#include "CTwException.h"
#include "tpm.h"

namespace tpm {
namespace {

TW_UINT16 Refuse(TW_UINT16 rc, TW_UINT16 cc) {
  sTwStatus = cc;
  return rc;
}

// Handlers whose controller work is not part of this build refuse plainly.
TW_UINT16 NotAvailable() { return Refuse(TWRC_FAILURE, TWCC_BUMMER); }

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

TW_UINT16 CapabilityGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return NotAvailable(); }
TW_UINT16 CapabilityGetCurrent(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 CapabilityGetDefault(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
}
TW_UINT16 CapabilitySet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) { return NotAvailable(); }
TW_UINT16 CapabilityReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return NotAvailable();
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
