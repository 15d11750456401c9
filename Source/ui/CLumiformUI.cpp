#include "CLumiformUI.h"

#include "CIop.h"

namespace {
constexpr CommandT kCmdClose = 4;
}  // namespace

void CLumiformUI::AttemptClose() {
  CIop::SetUICloseFlag(1);
  ProcessCommand(kCmdClose);
}
