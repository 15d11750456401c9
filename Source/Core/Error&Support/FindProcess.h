// Finding another running process by file type and creator, and optionally by name.
#pragma once
#include "Processes.h"

// True when a running process has that type and creator and, when a name is given, exactly
// that name; its serial number goes to psn (no process otherwise).
bool FindProcess(unsigned long type, unsigned long creator, const unsigned char* name, ProcessSerialNumber& psn);
