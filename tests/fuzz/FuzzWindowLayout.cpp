// The driver's window layouts from resources: a damaged layout in a resource file before the
// framework's, built as a window is built from its layout and taken down again. The first
// byte picks the layout's id (the preferences window, the custom size dialog, the about box,
// the test scan dialog, the wizard, the sound window); the rest is the layout. The main window
// is open throughout: a layout naming its class is left out (a second one is never built).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "CCommonRoutine.h"
#include "CLumiformUI.h"
#include "Files.h"
#include "FuzzSession.h"
#include "LWindow.h"
#include "Resources.h"
#include "UException.h"

namespace {

const ResIDT kLayouts[] = {133, 138, 204, 205, 201, 500};

bool NamesTheMainWindow(const uint8_t* bytes, size_t size) {
  const uint8_t id[4] = {uint8_t(CLumiformUI::class_ID >> 24), uint8_t(CLumiformUI::class_ID >> 16),
                         uint8_t(CLumiformUI::class_ID >> 8), uint8_t(CLumiformUI::class_ID)};
  return std::search(bytes, bytes + size, id, id + 4) != bytes + size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  if (!size || !session.Shown() || !CLumiformUI::sMainUI || NamesTheMainWindow(data, size)) return 0;
  const ResIDT layout = kLayouts[data[0] % (sizeof kLayouts / sizeof kLayouts[0])];
  SInt16 volume = 0;
  SInt32 folder = 0;
  FSSpec spec{};
  static const std::string name = "fuzz-layouts-" + std::to_string(getpid());
  Str255 pname = {uint8_t(name.size())};
  std::memcpy(pname + 1, name.data(), name.size());
  if (kFindTempFolder(&volume, &folder) != noErr) return 0;
  FSMakeFSSpec(volume, folder, pname, &spec);
  FSpDelete(&spec);
  const ResFileRefNum saved = CurResFile();
  FSpCreateResFile(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smSystemScript);
  const ResFileRefNum file = FSpOpenResFile(&spec, fsRdWrPerm);
  if (file == -1) return 0;
  Handle h = NewHandle(Size(size - 1));
  std::memcpy(*h, data + 1, size - 1);
  AddResource(h, FOUR_CHAR("PPob"), layout, reinterpret_cast<ConstStr255Param>("\0"));
  UseResFile(file);
  try {
    delete LWindow::CreateWindow(layout, CLumiformUI::sMainUI);
  } catch (const LException&) {
    // A layout the class library refuses is no window, as the driver's callers take it.
  }
  CloseResFile(file);
  UseResFile(saved);
  return 0;
}
