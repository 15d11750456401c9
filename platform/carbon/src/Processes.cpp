/*
 * Answers Process Manager calls from an in-memory table whose first entry stands for the host.
 * Launching appends an entry, quitting erases one, and the queries look serial numbers up in that
 * same table. The exported calls take gLock and then run EnsureTable, so the helpers can rely on
 * the lock being held and on gTable.front() existing. The front process is kept as a serial number
 * and looked up again when asked for, so it outlives changes to the table.
 */
#include "Processes.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct Process {
  ProcessSerialNumber psn;
  OSType type;
  OSType creator;
  Str31 name;
};

constexpr OSType kApplicationType = FOUR_CHAR("APPL");
constexpr UInt32 kFirstNumber = 0x100;

std::mutex gLock;
std::vector<Process> gTable;
// Needs gLock. KoraProcessReset does not rewind it, so a serial number kept from before a reset
// matches no later entry.
UInt32 gNext = kFirstNumber;
ProcessSerialNumber gFront = {0, 0};  // {0, 0}: the host

void CopyName(ConstStr255Param from, Str31 to) {
  size_t n = from ? from[0] : 0;
  // A Str31 holds a length byte and 31 characters, so a 40-character name keeps its first 31.
  if (n > 31) n = 31;
  to[0] = UInt8(n);
  if (n) std::memcpy(to + 1, from + 1, n);
}

Process MakeProcess(OSType type, OSType creator, ConstStr255Param name) {
  Process p{};
  p.psn = {0, gNext++};
  p.type = type;
  p.creator = creator;
  CopyName(name, p.name);
  return p;
}

// The host is always the first process.
void EnsureTable() {
  if (!gTable.empty()) return;
  gTable.push_back(MakeProcess(kApplicationType, FOUR_CHAR("????"), reinterpret_cast<ConstStr255Param>("\004host")));
}

bool Same(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
  return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

// The table entry of a serial number, with kCurrentProcess standing for the host.
const Process* Find(const ProcessSerialNumber& psn) {
  // The result points into gTable, so it is good only while the lock is held and the table is
  // unchanged.
  if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess) return &gTable.front();
  for (const Process& p : gTable)
    if (Same(p.psn, psn)) return &p;
  return nullptr;
}

}  // namespace

extern "C" {

OSErr GetNextProcess(ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  EnsureTable();
  if (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kNoProcess) {
    *psn = gTable.front().psn;
    return noErr;
  }
  for (size_t i = 0; i < gTable.size(); ++i) {
    if (!Same(gTable[i].psn, *psn)) continue;
    // The last entry has no successor: the walk ends with kNoProcess and procNotFound, as it does
    // for an unknown number.
    if (i + 1 == gTable.size()) break;
    *psn = gTable[i + 1].psn;
    return noErr;
  }
  *psn = {0, kNoProcess};
  return procNotFound;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
  if (!psn || !info) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  EnsureTable();
  const Process* p = Find(*psn);
  if (!p) return procNotFound;
  // These three fields are the caller's input and must survive the memset below.
  StringPtr name = info->processName;
  FSSpecPtr spec = info->processAppSpec;
  UInt32 length = info->processInfoLength;
  std::memset(info, 0, sizeof *info);
  info->processInfoLength = length;
  info->processName = name;
  info->processAppSpec = spec;
  info->processNumber = p->psn;
  info->processType = p->type;
  info->processSignature = p->creator;
  info->processLauncher = {0, kNoProcess};
  if (name) std::memcpy(name, p->name, size_t(p->name[0]) + 1);
  if (spec) std::memset(spec, 0, sizeof *spec);
  return noErr;
}

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  EnsureTable();
  *psn = gTable.front().psn;
  return noErr;
}

OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result) {
  if (!a || !b || !result) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  EnsureTable();
  // Both lookups return addresses in one table, so kCurrentProcess and the host's own number
  // compare as the same process.
  const Process* pa = Find(*a);
  const Process* pb = Find(*b);
  if (!pa || !pb) return procNotFound;
  *result = pa == pb;
  return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  EnsureTable();
  // The initial {0, 0} and the number of a front process that has quit match no entry; the host is
  // then reported.
  const Process* front = Find(gFront);
  *psn = front ? front->psn : gTable.front().psn;
  return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  EnsureTable();
  const Process* p = Find(*psn);
  if (!p) return procNotFound;
  gFront = p->psn;
  return noErr;
}

OSErr KoraProcessLaunch(OSType fileType, OSType creator, ConstStr255Param name, ProcessSerialNumber* psn) {
  std::lock_guard<std::mutex> g(gLock);
  EnsureTable();
  gTable.push_back(MakeProcess(fileType, creator, name));
  if (psn) *psn = gTable.back().psn;
  return noErr;
}

OSErr KoraProcessQuit(const ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  EnsureTable();
  // Starts at 1 so that the host cannot quit and the table keeps its first entry.
  for (size_t i = 1; i < gTable.size(); ++i) {
    if (!Same(gTable[i].psn, *psn)) continue;
    gTable.erase(gTable.begin() + long(i));
    return noErr;
  }
  return procNotFound;
}

void KoraProcessReset(void) {
  std::lock_guard<std::mutex> g(gLock);
  gTable.clear();
  gFront = {0, 0};
  EnsureTable();
}

}  // extern "C"
