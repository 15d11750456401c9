// The controller's memories: buffer memory (shading, slope tables, the backup record, image
// data) addressed in 32-byte units through 2Ah/2Bh, and the gamma SRAM addressed in 16-bit
// words through 5Bh/5Ch. A transfer starts where the address registers were last set and
// moves on with the data, so a transfer split into pieces continues where the last piece ended.
// A faulty cell has bits stuck at 1: whatever is written there, they read back set.
#pragma once
#include <vector>

#include "MacTypes.h"

class CSimMemory {
 public:
  CSimMemory();
  void Clear();

  void SetBufferAddress(UInt16 unit) { mBufferPos = UInt32(unit) * 32; }
  void SetSRAMAddress(UInt16 word) { mSRAMPos = UInt32(word) * 2; }

  // False (and nothing moved) when the transfer would run past the memory's end.
  bool WriteBuffer(const UInt8* data, UInt32 n) { return Put(mBuffer, mBufferPos, data, n); }
  bool ReadBuffer(UInt8* out, UInt32 n) { return Get(mBuffer, mBufferPos, out, n); }
  bool WriteSRAM(const UInt8* data, UInt32 n) { return Put(mSRAM, mSRAMPos, data, n); }
  bool ReadSRAM(UInt8* out, UInt32 n) { return Get(mSRAM, mSRAMPos, out, n); }

  bool Peek(bool sram, UInt32 byteAddress, void* out, UInt32 n) const;
  bool Poke(bool sram, UInt32 byteAddress, const void* data, UInt32 n);

  // The bits of mask at the address stick at 1 (they survive a power cycle); mask 0 repairs it.
  void StickBits(bool sram, UInt32 byteAddress, UInt8 mask);
  void Repair();

 private:
  struct Stuck {
    bool sram;
    UInt32 address;
    UInt8 mask;
  };
  static bool Put(std::vector<UInt8>& mem, UInt32& pos, const UInt8* data, UInt32 n);
  bool Get(const std::vector<UInt8>& mem, UInt32& pos, UInt8* out, UInt32 n) const;
  void ApplyStuck(bool sram, UInt32 from, UInt8* out, UInt32 n) const;

  std::vector<UInt8> mBuffer;
  std::vector<UInt8> mSRAM;
  std::vector<Stuck> mStuck;
  UInt32 mBufferPos = 0;
  UInt32 mSRAMPos = 0;
};
