// A section stage for tests: it hangs a printed page's blocks under the root section in
// reduced coordinates, as the section stage represents them, with their direction left open.
#pragma once
#include "TestPage.h"

// With a label, a small text is added inside the page's first picture; with `extra`, that
// many small text blocks are added under the root.
void InstallSectionStageOf(const TestPage& page, bool label = false, int extra = 0);
