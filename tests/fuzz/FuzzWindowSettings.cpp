// The main window's settings records in the settings file, read and applied as the window
// reads them when it is built. Input: the window record's size (two bytes), the window
// record, then the simple page's record; an empty record is left out of the file.
#include <cstdint>
#include <cstring>

#include "CCommonRoutine.h"
#include "CLumiformUI.h"
#include "FuzzInput.h"
#include "FuzzSession.h"
#include "Resources.h"
#include "StCurResAndSetLFResFile.h"
#include "UResourceMgr.h"

namespace {

constexpr ResType kUiInfo = FOUR_CHAR("uInf");

void AddRecord(ResID id, const uint8_t* bytes, size_t size) {
  if (!size) return;
  Handle h = NewHandle(Size(size));
  std::memcpy(*h, bytes, size);
  AddResource(h, kUiInfo, id, reinterpret_cast<ConstStr255Param>("\0"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  if (!session.Shown() || !CLumiformUI::sMainUI) return 0;
  FuzzInput in(data, size);
  const size_t windowSize = std::min<size_t>(in.U16(), in.Left());
  const uint8_t* window = data + (size - in.Left());
  const uint8_t* page = window + windowSize;
  const size_t pageSize = in.Left() - windowSize;

  FSSpec spec{};
  {
    StCurResAndSetLFResFile resources;
    if (GetPrefFileSpec(spec, 0) != noErr && spec.name[0] == 0) return 0;
  }
  StCurResFile saved;
  FSpDelete(&spec);
  FSpCreateResFile(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smSystemScript);
  const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
  if (fork == -1) return 0;
  AddRecord(0, window, windowSize);
  AddRecord(1, page, pageSize);
  CloseResFile(fork);
  StCurResAndSetLFResFile resources;  // as inside a triplet
  CLumiformUI::sMainUI->LoadSettingFile(132);
  return 0;
}
