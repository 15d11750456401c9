// The multiple-photo wizard's answer, broadcast as 'MlWi' when the wizard closes, and the
// choice it carries for the simple page.
#pragma once
#include <cstdint>

struct SMultiParam {
  uint32_t sourceKind;  // 0 reflective, 1 film
  uint32_t filmType;
  uint32_t colorMode;  // EColorMode
};

struct SMultiWizardData {
  uint8_t showMainWindow;
  uint8_t apply;
  SMultiParam choice;
};
