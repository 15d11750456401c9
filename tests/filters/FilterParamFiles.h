// Parameter-file images with the dust-removal and grain-filter blocks for tests: the sets are
// described as records and laid out as the filters read them, so a test can build a valid file
// and then break one field of it. The container comes from the tests' ParamFileBuilder.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ParamFileBuilder.h"
#include "TestRoot.h"

namespace filtertest {

typedef std::vector<uint8_t> Bytes;

constexpr char kModel[] = "RT-51300K       ";
constexpr uint32_t kStamp = 0x20250601;

inline void Append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

struct SDustPhotoSet {
  uint16_t dpi;
  uint8_t level;
  uint8_t nearDistance, farDistance;
  uint16_t jump;
  uint8_t red, percent, green, blue;
  uint16_t radius10;
  uint8_t difference;
};

struct SDustTextSet {
  uint16_t dpi;
  uint8_t level;
  uint16_t radius10;
  uint8_t bright[4];  // contrast, window, tolerance, percent
  uint8_t dark[4];
};

struct SDustBlock {
  std::vector<uint16_t> resolutions;
  std::vector<std::pair<uint16_t, uint8_t>> types;  // document type, mode
  uint8_t exponentNumerator = 10, exponentDenominator = 10;
  std::vector<SDustPhotoSet> photo;
  std::vector<SDustTextSet> text;

  // Offsets of the table headers from the start of the sub-block.
  size_t TypesTable() const { return 32 + 16 + 16 * resolutions.size(); }
  size_t PhotoTable() const { return TypesTable() + 16 + 16 * types.size(); }
  size_t TextTable() const { return PhotoTable() + 16 + 32 * photo.size(); }
  // Offset of a photo or text set from the start of the sub-block.
  size_t PhotoSet(size_t i) const { return PhotoTable() + 16 + 32 * i; }
  size_t TextSet(size_t i) const { return TextTable() + 16 + 32 * i; }

  Bytes SubBlock() const {
    CByteWriter w(false);
    w.U32(uint32_t(resolutions.size()));
    w.Zeros(12);
    for (uint16_t r : resolutions) {
      w.U16(r);
      w.Zeros(14);
    }
    w.U32(uint32_t(types.size()));
    w.Zeros(12);
    for (auto& [type, mode] : types) {
      w.U16(type);
      w.U8(mode);
      w.Zeros(13);
    }
    w.U32(uint32_t(photo.size()));
    w.U8(exponentNumerator);
    w.U8(exponentDenominator);
    w.Zeros(10);
    for (const SDustPhotoSet& s : photo) {
      w.U16(s.dpi);
      w.U8(s.level);
      w.Zeros(13);
      w.U8(s.nearDistance);
      w.U8(s.farDistance);
      w.U16(s.jump);
      w.U8(s.red);
      w.U8(s.percent);
      w.U8(s.green);
      w.U8(s.blue);
      w.U16(s.radius10);
      w.U8(s.difference);
      w.Zeros(5);
    }
    w.U32(uint32_t(text.size()));
    w.Zeros(12);
    for (const SDustTextSet& s : text) {
      w.U16(s.dpi);
      w.U8(s.level);
      w.Zeros(13);
      w.U16(s.radius10);
      w.Zeros(2);
      w.Bytes(s.bright, 4);
      w.Zeros(2);
      w.Bytes(s.dark, 4);
      w.Zeros(2);
    }
    return ParamFileBuilder::Framed("PTPPSB", 0x00020001, w.Bytes());
  }
};

struct SGrainPointSet {
  uint16_t y[5];  // per mille
  uint16_t x[5];
};

struct SGrainSet {
  uint8_t mode, subMode;
  uint16_t classId;
  uint32_t dpi;  // the highest served
  uint8_t level;
  uint8_t function, blend;
  uint16_t meanRadius10;
  uint32_t pointSet;
  uint16_t medianRadius10;
  uint8_t numerator, denominator;
  uint8_t carried;
};

struct SGrainBlock {
  uint32_t skipped = 1;  // entries of the table that is not read
  std::vector<std::pair<uint16_t, uint16_t>> classes;  // document type, class
  std::vector<SGrainPointSet> points;
  std::vector<SGrainSet> sets;

  size_t ClassTable() const { return 32 + 16 + 16 * skipped; }
  size_t PointTable() const { return ClassTable() + 16 + 16 * classes.size(); }
  size_t SetTable() const { return PointTable() + 16 + 32 * points.size(); }
  size_t PointSet(size_t i) const { return PointTable() + 16 + 32 * i; }
  size_t Set(size_t i) const { return SetTable() + 16 + 32 * i; }

  Bytes SubBlock() const {
    CByteWriter w(false);
    w.U32(skipped);
    w.Zeros(12 + 16 * skipped);
    w.U32(uint32_t(classes.size()));
    w.Zeros(12);
    for (auto& [type, c] : classes) {
      w.U16(type);
      w.U16(c);
      w.Zeros(12);
    }
    w.U32(uint32_t(points.size()));
    w.Zeros(12);
    for (const SGrainPointSet& p : points) {
      for (uint16_t y : p.y) w.U16(y);
      w.Zeros(6);
      for (uint16_t x : p.x) w.U16(x);
      w.Zeros(6);
    }
    w.U32(uint32_t(sets.size()));
    w.Zeros(12);
    for (const SGrainSet& s : sets) {
      w.U8(s.mode);
      w.U8(s.subMode);
      w.U16(s.classId);
      w.U32(s.dpi);
      w.U8(s.level);
      w.Zeros(7);
      w.U8(s.function);
      w.U8(s.blend);
      w.U16(s.meanRadius10);
      w.U32(s.pointSet);
      w.U16(s.medianRadius10);
      w.U8(s.numerator);
      w.U8(s.denominator);
      w.U8(s.carried);
      w.Zeros(3);
    }
    return ParamFileBuilder::Framed("VGPPSB", 0x00010001, w.Bytes());
  }
};

// A file with one product entry of the model in one block; the sub-block starts at Sub().
class FilterParamFile {
 public:
  FilterParamFile(uint32_t blockId, const Bytes& subBlock) {
    mBuilder.blocks = {{blockId, {{"RT-51300K", kStamp, 0, subBlock}}}};
    bytes = mBuilder.Build();
  }
  Bytes bytes;
  size_t Sub() const { return mBuilder.SubBlock(0); }
  size_t BlockEntry() const { return mBuilder.BlockEntry(0); }
  size_t BlockHeader() const { return mBuilder.BlockHeader(0); }
  size_t ProductEntry() const { return mBuilder.ProductEntry(0); }
  void* Data() { return bytes.data(); }
  uint32_t Size() const { return uint32_t(bytes.size()); }
  void Put16(size_t at, uint16_t v) { ParamFileBuilder::Put16(bytes, at, v); }
  void Put32(size_t at, uint32_t v) { ParamFileBuilder::Put32(bytes, at, v); }

 private:
  ParamFileBuilder mBuilder;
};

// The parameter file the build ships, as the driver finds it.
inline Bytes ShippedParamFile() {
  std::ifstream in(KoraTestRoot::BuildRoot() + "/Library/Preferences/Kora 60/Kora 60 Image Parameters",
                   std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Pseudo-random bytes, the same on every run.
inline uint32_t NextRandom(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

}  // namespace filtertest
