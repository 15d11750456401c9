// The multiple-document mode's temporary image files read back as a run reads them: the glass
// scan or the deskewed document of the run's size, in the session's colour mode. Input: the
// file (bit 0 of the first byte: the document), width and height (two bytes each, below 8192:
// the glass at 600 dpi and more), then the file's bytes as an earlier step left them.
#include <cstdint>

#include "CIop.h"
#include "CMultiMode.h"
#include "FuzzInput.h"
#include "FuzzSession.h"
#include "StCurResAndSetLFResFile.h"

// The run's sizes, which a run sets before it reads its files.
struct CMultiModeTestAccess {
  static void SetSizes(CMultiMode& m, UInt32 w, UInt32 h, bool document) {
    if (document) m.mDocumentWidth = w, m.mDocumentHeight = h;
    else m.mScanWidth = w, m.mScanHeight = h;
  }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  CMultiMode* mode = session.Shown() && CIop::GetIop() ? CIop::GetIop()->GetMultiMode() : nullptr;
  if (!mode) return 0;
  FuzzInput in(data, size);
  const bool document = in.U8() & 1;
  const UInt32 width = in.U16() % 8192, height = in.U16() % 8192;
  const int32_t file = document ? kMultiFileDocument : kMultiFileGlass;
  StCurResAndSetLFResFile resources;  // as inside a triplet
  if (mode->MultiCreateFile(file, 1) != noErr) return 0;
  mode->MultiWriteFile(file, uint32_t(in.Left()), data + (size - in.Left()));
  mode->MultiDeleteFile(file, 0);
  CMultiModeTestAccess::SetSizes(*mode, width, height, document);
  mode->GetFileImage(file);
  mode->MultiDeleteFile(file, 1);
  return 0;
}
