// The settings record in the settings file's data fork, read and applied as the controller
// reads it when the source opens.
#include <cstdint>

#include "CCommonRoutine.h"
#include "CIop.h"
#include "Files.h"
#include "FuzzSession.h"
#include "StCurResAndSetLFResFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  if (!session.Shown() || !CIop::GetIop()) return 0;
  StCurResAndSetLFResFile resources;  // as inside a triplet
  FSSpec spec{};
  if (GetPrefFileSpec(spec, 1) != noErr) return 0;
  SInt16 ref = 0;
  if (FSpOpenDF(&spec, fsRdWrPerm, &ref) != noErr) return 0;
  SInt32 count = SInt32(size);
  SetEOF(ref, 0);
  FSWrite(ref, &count, data);
  FSClose(ref);
  CIop::GetIop()->LoadCapabilities();
  return 0;
}
