/*
 * Keeps the single script shared by the tests and plug-in.
 */
#include "TestPlugInScript.h"

namespace {
TestPlugInScript gScript;
}

TestPlugInScript* KoraTestPlugInScript(void) { return &gScript; }
void KoraTestPlugInReset(void) { gScript = TestPlugInScript(); }
