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
  if (UInt64(pos) + n > mem.size()) return false;
  if (n) std::memcpy(&mem[pos], data, n);
  pos += n;
  return true;
}

bool CSimMemory::Get(const std::vector<UInt8>& mem, UInt32& pos, UInt8* out, UInt32 n) {
  if (UInt64(pos) + n > mem.size()) return false;
  if (n) std::memcpy(out, &mem[pos], n);
  pos += n;
  return true;
}

bool CSimMemory::Peek(bool sram, UInt32 byteAddress, void* out, UInt32 n) const {
  const std::vector<UInt8>& mem = sram ? mSRAM : mBuffer;
  if (!out || UInt64(byteAddress) + n > mem.size()) return false;
  if (n) std::memcpy(out, &mem[byteAddress], n);
  return true;
}

bool CSimMemory::Poke(bool sram, UInt32 byteAddress, const void* data, UInt32 n) {
  std::vector<UInt8>& mem = sram ? mSRAM : mBuffer;
  if (!data || UInt64(byteAddress) + n > mem.size()) return false;
  if (n) std::memcpy(&mem[byteAddress], data, n);
  return true;
}
