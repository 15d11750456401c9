// A section stage for tests: it hangs a printed page's blocks under the root section in
// reduced coordinates, as the section stage represents them, with their direction left open.
#pragma once
#include "TestPage.h"

void InstallSectionStageOf(const TestPage& page);
