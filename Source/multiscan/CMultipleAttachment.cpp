/*
 * Translates the controller's numbered hook messages into calls on CMultiMode, which holds the
 * state of the run; nothing is kept here between messages. Each message begins with the host's own
 * step allowed, and a case then withdraws that permission or lets the mode decide it. Answers
 * travel back through ioParam, whose type depends on the message.
 */
#include "CMultipleAttachment.h"

#include <cstring>

#include "CMultiMode.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "UException.h"

namespace {

enum : MessageT {
  kImageInfo = 10000,
  kShowProgress = 10001,
  kCloseProgress = 10003,
  kPendingXfer = 10004,
  kPendingReset = 10005,
  kPreviewRequest = 10006,
  kScanRequest = 10007,
  kProgressWindowID = 10008,
  kProgressWindowCreated = 10009,
  kIdle = 10010,
  kPendingGet = 10013,
  kInvertPixels = 10014,
  kEvenWidth = 10016,
};

}  // namespace

// The permission is set before the early return, so without a mode, or with the capability off,
// the host behaves as if nothing were attached.
void CMultipleAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  SetExecuteHost(true);
  if (!mMultiMode || Cap(kCapMultiScan) == 0) return;
  try {
    switch (message) {
      case kImageInfo:
        SetExecuteHost(false);
        mMultiMode->MultiScanStart();
        break;
      case kShowProgress: mMultiMode->DoScanInitialize(static_cast<UInt8*>(ioParam)); break;
      // When the mode declines to close, its own closing and the host's are both skipped.
      case kCloseProgress: {
        if (ioParam) *static_cast<UInt8*>(ioParam) = mMultiMode->IsMultiScanEnd();
        const bool close = mMultiMode->IsCloseProgress();
        if (close) mMultiMode->MultiCloseProgress();
        SetExecuteHost(close);
        break;
      }
      // The count travels both ways: the mode gets the host's value, or 0 without ioParam, and may
      // change it.
      case kPendingXfer: {
        UInt16 count = 0;
        if (ioParam) std::memcpy(&count, ioParam, sizeof count);
        const bool host = mMultiMode->MultiGetPendingXfer(&count);
        if (ioParam) std::memcpy(ioParam, &count, sizeof count);
        SetExecuteHost(host);
        break;
      }
      case kPendingReset: mMultiMode->MultiGetPendingReset(); break;
      case kPreviewRequest:
        SetExecuteHost(false);
        if (ioParam) mMultiMode->MultiGetPrevParam(*static_cast<SMultiScanParam*>(ioParam));
        break;
      case kScanRequest:
        SetExecuteHost(false);
        if (ioParam) mMultiMode->MultiGetScanParam(*static_cast<SMultiScanParam*>(ioParam));
        break;
      case kProgressWindowID: {
        SetExecuteHost(false);
        const SInt16 id = kMultiProgressWindowID;
        if (ioParam) std::memcpy(ioParam, &id, sizeof id);
        break;
      }
      case kProgressWindowCreated: mMultiMode->InitializeProgressWindow(); break;
      case kIdle:
        SetExecuteHost(false);
        mMultiMode->DoEventAction(static_cast<EventRecord*>(ioParam));
        break;
      // Here the count only goes out; the host's value is not read.
      case kPendingGet: {
        SetExecuteHost(false);
        UInt16 count = 0;
        mMultiMode->MultiGetPendingGet(&count);
        if (ioParam) std::memcpy(ioParam, &count, sizeof count);
        break;
      }
      case kInvertPixels:
      case kEvenWidth: SetExecuteHost(mMultiMode->IsTransferImage()); break;
      default: break;
    }
  } catch (const LException& e) {
    // The permission stays as it was at the throw: already false where a case withdraws it first,
    // still true in kPendingXfer, which sets it after the mode returns.
    ShowMessage(short(e.GetErrorCode()), nullptr, 0);
  }
}
