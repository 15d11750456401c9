/*
 * Walks the running processes and stops at the first that matches.
 */
#include "FindProcess.h"

#include <cstring>

bool FindProcess(unsigned long type, unsigned long creator, const unsigned char* name, ProcessSerialNumber& psn) {
  psn = {0, kNoProcess};
  ProcessSerialNumber at = {0, kNoProcess};
  while (GetNextProcess(&at) == noErr) {
    Str31 processName = {0};
    FSSpec spec;
    ProcessInfoRec info = {};
    info.processInfoLength = sizeof info;
    info.processName = processName;
    info.processAppSpec = &spec;
    if (GetProcessInformation(&at, &info) != noErr) continue;
    if (info.processType != type || info.processSignature != creator) continue;
    // Both names start with a length byte, so "Scan" does not match "Scanner" (4 against 7); the
    // bytes must agree in case too.
    if (name && (name[0] != processName[0] || std::memcmp(name + 1, processName + 1, name[0]) != 0)) continue;
    psn = at;
    return true;
  }
  return false;
}
