/*
 * Feeds the scan thread from CMultiMode's file image while IsReadFileImage holds, and otherwise
 * leaves the thread to its own steps. Start, spool and band-read replace the thread's step; band
 * processing and end run in addition to it.
 */
#include "CMultipleScanAttachment.h"

#include "CMultiMode.h"
#include "CScanThread.h"
#include "CScanner.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "UException.h"

void CMultipleScanAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  SetExecuteHost(true);
  if (!mMultiMode || Cap(kCapMultiScan) == 0) return;
  SScanAttachRecord* record = static_cast<SScanAttachRecord*>(ioParam);
  try {
    // Handled before the IsReadFileImage test, so bands that come from the device are processed
    // too.
    if (message == kScanMsgBandProcess) {
      if (record) mMultiMode->IsImageProcessing(record);
      return;
    }
    if (!mMultiMode->IsReadFileImage()) return;
    CIop* iop = CIop::GetIop();
    CScanner* scanner = iop ? iop->GetScanner() : nullptr;
    switch (message) {
      case kScanMsgStart:
        SetExecuteHost(false);
        if (scanner) ThrowIfOSErr_(scanner->StartMultiScan());
        break;
      case kScanMsgSpool:
        SetExecuteHost(false);
        ThrowIfOSErr_(mMultiMode->OpenFileImage());
        break;
      case kScanMsgBandRead:
        SetExecuteHost(false);
        if (!record) break;
        // A missing scanner or an error it already holds cancels the run instead of reading more
        // rows.
        if (scanner && scanner->GetScanError() == 0)
          ThrowIfOSErr_(mMultiMode->ReadFileImage(record->lines, record->bytesPerLine, record->buffer));
        else
          record->cancel = 1;
        break;
      case kScanMsgEnd: mMultiMode->DeleteFileImage(1); break;
      default: break;
    }
  } catch (const LException& e) {
    ShowMessage(short(e.GetErrorCode()), nullptr, 0);
    // Sets the same cancel flag as a failed band read, when the message carried a record.
    if (record) record->cancel = 1;
  }
}
