/*
 * Forwards to kNewPtr and kDisposePtr; disposal first drops the block's sDebInf entry, if there is
 * one, and takes its size off sCurAllocate.
 */
#include "DebugAllocation.h"

#include <vector>

#include "kNewPtr.h"

namespace {

struct SDebugInfo {
  char* block;
  long size;
};

std::vector<SDebugInfo> sDebInf;
long sCurAllocate = 0;

}  // namespace

char* _kNewPtr(long size, char const*, int) { return kNewPtr(size); }

void _kDisposePtr(char* block) {
  for (auto it = sDebInf.begin(); it != sDebInf.end(); ++it) {
    if (it->block != block) continue;
    sCurAllocate -= it->size;
    sDebInf.erase(it);
    // erase invalidates the iterator, so the loop must stop.
    break;
  }
  kDisposePtr(block);
}
