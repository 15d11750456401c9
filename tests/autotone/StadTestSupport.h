// What the tone engine's tests share: the shipped parameter file and its two blocks, files
// built from them (broken on purpose where a test needs it), second-base-gamma sub-blocks
// from tables, image descriptions, and the engine's work buffers for a scope.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AdaptiveGamma.h"
#include "ParamFileBuilder.h"
#include "STADState.h"
#include "TestRoot.h"
#include "UParamFile.h"

using Bytes = std::vector<uint8_t>;

constexpr char kModel[] = "RT-51300K       ";  // the model code padded to 16
constexpr uint32_t kStamp = 0x20250601;

// The parameter file the build ships.
inline const Bytes& ShippedParamFile() {
  static Bytes file;
  if (file.empty()) {
    std::ifstream in(KoraTestRoot::BuildRoot() + "/Library/Preferences/Kora 60/Kora 60 Image Parameters",
                     std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return file;
}

// The shipped sub-block of a block for the model and an option.
inline Bytes ShippedSubBlock(uint32_t block, uint16_t option = 0x1080) {
  const Bytes& f = ShippedParamFile();
  SParamSubBlock sub{};
  if (UParamFile::LocateSubBlock(f.data(), uint32_t(f.size()), block, kModel, true, option, &sub) != 0) return {};
  return Bytes(f.begin() + sub.offset, f.begin() + sub.offset + sub.size);
}

struct SGammaTable {
  char colour;
  uint32_t unitSize;
  std::vector<uint16_t> values;  // bytes when the unit size is 1
};

// A second-base-gamma sub-block: 12 bytes, the entry count, the directory, the tables.
inline Bytes GammaSubBlock(const std::vector<SGammaTable>& tables, uint32_t countField = ~0u) {
  CByteWriter w(false);
  w.Zeros(12);
  w.U32(countField == ~0u ? uint32_t(tables.size()) : countField);
  uint32_t at = 16 + 16 * uint32_t(tables.size());
  for (const SGammaTable& t : tables) {
    w.U8(uint8_t(t.colour));
    w.Zeros(3);
    w.U32(t.unitSize);
    w.U32(uint32_t(t.values.size()));
    w.U32(at);
    at += t.unitSize * uint32_t(t.values.size());
  }
  for (const SGammaTable& t : tables)
    for (uint16_t v : t.values) t.unitSize == 1 ? w.U8(uint8_t(v)) : w.U16(v);
  return w.Bytes();
}

inline std::vector<uint16_t> Ramp(uint32_t n, uint32_t (*f)(uint32_t)) {
  std::vector<uint16_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = uint16_t(f(i));
  return v;
}

// A file with one product entry for the model in each block given (option per entry).
struct SSubBlockDesc {
  uint32_t block;
  uint16_t option;
  Bytes data;
};

inline Bytes BuildParamFile(const std::vector<SSubBlockDesc>& subs, ParamFileBuilder* builder = nullptr) {
  ParamFileBuilder local;
  ParamFileBuilder& b = builder ? *builder : local;
  b.blocks.clear();
  for (const SSubBlockDesc& s : subs) {
    SParamBlockDesc* block = nullptr;
    for (SParamBlockDesc& d : b.blocks)
      if (d.id == s.block) block = &d;
    if (!block) {
      b.blocks.push_back({s.block, {}});
      block = &b.blocks.back();
    }
    block->products.push_back({"RT-51300K", kStamp, s.option, s.data});
  }
  return b.Build();
}

// The shipped engine parameters with the given second base gamma, for option 0x1080.
inline Bytes FileWithGamma(const Bytes& gammaSubBlock, const Bytes& paramSubBlock = ShippedSubBlock(0x10500)) {
  return BuildParamFile({{0x10500, 0x1080, paramSubBlock}, {0x10700, 0x1080, gammaSubBlock}});
}

// An image description of a whole image of the given layout, 16-bit tables.
inline tagSTAD_IMAGE_INFO Describe(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits,
                                   uint16_t order = 1, uint32_t padding = 0) {
  tagSTAD_IMAGE_INFO i{};
  i.DevTypeOption = 0x1080;
  i.SamplesPerPixel = samples;
  i.BitsPerSample = bits;
  i.SampleByteOrder = order;
  i.ColorOrder = 1;
  i.ImageWidth = width;
  i.BytesPerLine = width * samples * bits / 8 + padding;
  i.ImageLength = height;
  i.XResolution = i.YResolution = 150;
  i.AreaWidth = width;
  i.AreaLength = height;
  i.GammaInputBits = i.GammaOutputBits = 16;
  return i;
}

// The engine's work buffers in its module state for a scope, as a call holds them.
class StWorkBuffers {
 public:
  StWorkBuffers() {
    static const tagSTAD_IMAGE_INFO info = Describe(50, 50, 1, 8);
    mErr = allocate_ImageProcessingBufferStrage(
        &info, &pBaseGammaBuffer, &HeapDensityR, &HeapDensityG, &HeapDensityB, &HeapDensityM, &HeapDensityW,
        &HeapDensityR2, &HeapDensityG2, &HeapDensityB2, &HeapDensityM2, &HeapDensityW2, &LogHeap, &HeapEdgeRx,
        &HeapEdgeGx, &HeapEdgeBx, &HeapEdgeRy, &HeapEdgeGy, &HeapEdgeBy, &HeapEdgeMx, &HeapEdgeMy);
  }
  ~StWorkBuffers() {
    release_ImageProcessingBufferStrage(pBaseGammaBuffer, HeapDensityR, HeapDensityG, HeapDensityB, HeapDensityM,
                                        HeapDensityW, HeapDensityR2, HeapDensityG2, HeapDensityB2, HeapDensityM2,
                                        HeapDensityW2, LogHeap, HeapEdgeRx, HeapEdgeGx, HeapEdgeBx, HeapEdgeRy,
                                        HeapEdgeGy, HeapEdgeBy, HeapEdgeMx, HeapEdgeMy);
    pBaseGammaBuffer = nullptr;
  }
  StWorkBuffers(const StWorkBuffers&) = delete;
  StWorkBuffers& operator=(const StWorkBuffers&) = delete;
  bool Ok() const { return mErr == 0; }

 private:
  uint8_t mErr;
};
