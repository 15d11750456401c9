// The main window's kept and undo preview files, restored as the window restores them: the
// first byte picks the file (bit 0: the undo file), the rest is the file.
#include <cstdint>

#include "CLumiformUI.h"
#include "FuzzSession.h"
#include "StCurResAndSetLFResFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  if (!size || !session.Shown() || !CLumiformUI::sMainUI) return 0;
  const bool undo = data[0] & 1;
  const std::string file = FuzzSession::DriverFolder(false) + "/" + FuzzSession::ItemText(16062, undo ? 4 : 3);
  FuzzSession::Write(file, data + 1, size - 1);
  StCurResAndSetLFResFile resources;  // as inside a triplet
  CLumiformUI::sMainUI->LoadPreviewImage(undo);
  return 0;
}
