/*
 * Copies bytes in and out of two fixed-size memories, each with its own running position. Put and
 * Get check the whole range first, then copy and advance, so a refused transfer leaves its
 * position alone; Peek and Poke take an explicit address and move no position. Stuck bits are kept
 * apart from the stored bytes and are ORed into what is read.
 */
#include "CSimMemory.h"

#include <algorithm>
#include <cstring>

#include "KoraSim.h"

CSimMemory::CSimMemory() : mBuffer(KoraSim::kBufferMemoryBytes), mSRAM(KoraSim::kSRAMBytes) {}

void CSimMemory::Clear() {
  std::fill(mBuffer.begin(), mBuffer.end(), 0);
  std::fill(mSRAM.begin(), mSRAM.end(), 0);
  mBufferPos = mSRAMPos = 0;
}

bool CSimMemory::Put(std::vector<UInt8>& mem, UInt32& pos, const UInt8* data, UInt32 n) {
  // Widened to 64 bits so that pos + n cannot wrap and slip past the check.
  if (UInt64(pos) + n > mem.size()) return false;
  if (n) std::memcpy(&mem[pos], data, n);
  pos += n;
  return true;
}

void CSimMemory::StickBits(bool sram, UInt32 byteAddress, UInt8 mask) {
  mStuck.erase(std::remove_if(mStuck.begin(), mStuck.end(),
                              [&](const Stuck& s) { return s.sram == sram && s.address == byteAddress; }),
               mStuck.end());
  if (mask) mStuck.push_back({sram, byteAddress, mask});
}

void CSimMemory::Repair() { mStuck.clear(); }

void CSimMemory::ApplyStuck(bool sram, UInt32 from, UInt8* out, UInt32 n) const {
  // Testing address >= from first keeps the unsigned subtraction from wrapping.
  for (const Stuck& s : mStuck)
    if (s.sram == sram && s.address >= from && s.address - from < n) out[s.address - from] |= s.mask;
}

bool CSimMemory::Get(const std::vector<UInt8>& mem, UInt32& pos, UInt8* out, UInt32 n) const {
  if (UInt64(pos) + n > mem.size()) return false;
  if (n) std::memcpy(out, &mem[pos], n);
  // The memory is recognised by its address, so mem must be the member itself, never a copy.
  ApplyStuck(&mem == &mSRAM, pos, out, n);
  pos += n;
  return true;
}

bool CSimMemory::Peek(bool sram, UInt32 byteAddress, void* out, UInt32 n) const {
  const std::vector<UInt8>& mem = sram ? mSRAM : mBuffer;
  if (!out || UInt64(byteAddress) + n > mem.size()) return false;
  if (n) std::memcpy(out, &mem[byteAddress], n);
  ApplyStuck(sram, byteAddress, static_cast<UInt8*>(out), n);
  return true;
}

bool CSimMemory::Poke(bool sram, UInt32 byteAddress, const void* data, UInt32 n) {
  std::vector<UInt8>& mem = sram ? mSRAM : mBuffer;
  if (!data || UInt64(byteAddress) + n > mem.size()) return false;
  if (n) std::memcpy(&mem[byteAddress], data, n);
  return true;
}
