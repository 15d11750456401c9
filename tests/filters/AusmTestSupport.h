// Parameter files with block 0x10100 for the unsharp-mask tests, laid out from a description
// so a test can change one field or break the file.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "../core/ParamFileBuilder.h"

namespace AusmTest {

typedef std::vector<uint8_t> Bytes;

inline const char kModel[] = "RT-51300K       ";
constexpr uint32_t kStamp = 0x20250601;

// One dosage block: p0, p1, p2, then the levels t0, t1, t2 in tenths.
typedef std::array<uint16_t, 6> Dosage;

struct SetDesc {
  uint8_t film = 0, filmOption = 0, filmKind = 0, cls = 0, option = 0;
  uint32_t maxDpi = 9600;
  uint8_t selector = 1;
  uint8_t seepOn = 0;
  uint16_t seepRadius = 15;  // tenths
  uint32_t pointSet = 0;
  uint8_t ausmOn = 1;
  uint16_t ausmRadius = 15;  // tenths
  uint8_t mode = 0;
  std::array<Dosage, 3> dosage{Dosage{20, 0, 150, 10, 40, 200}, Dosage{20, 0, 150, 10, 40, 200},
                               Dosage{20, 0, 150, 10, 40, 200}};
};

// y0..y4 (weights x 1000), then x0..x4 (differences x 1000).
typedef std::array<uint16_t, 10> PointSet;

struct AusmFile {
  std::vector<std::pair<uint16_t, uint8_t>> classes{{0x1000, 1}, {0x2000, 2}, {0x3000, 3}};
  std::vector<PointSet> points{PointSet{1000, 700, 300, 50, 0, 0, 50, 150, 400, 1000}};
  std::vector<SetDesc> sets{SetDesc{}};
  uint32_t unread = 1;  // entries of the first table

  Bytes Contents() const {
    CByteWriter w(false);
    w.U32(unread), w.Zeros(12), w.Zeros(16 * unread);
    w.U32(uint32_t(classes.size())), w.Zeros(12);
    for (auto [type, cls] : classes) w.U16(type), w.U8(cls), w.Zeros(13);
    w.U32(uint32_t(points.size())), w.Zeros(12);
    for (const PointSet& p : points) {
      for (int i = 0; i < 5; ++i) w.U16(p[i]);
      w.Zeros(6);
      for (int i = 5; i < 10; ++i) w.U16(p[i]);
      w.Zeros(6);
    }
    w.U16(uint16_t(sets.size())), w.Zeros(14);
    for (const SetDesc& s : sets) {
      w.U8(s.film), w.U8(s.filmOption), w.U8(s.filmKind), w.U8(s.cls), w.U8(s.option), w.U8(0);
      w.U32(s.maxDpi), w.U8(s.selector), w.Zeros(5);
      w.U8(s.seepOn), w.U8(0), w.U16(s.seepRadius), w.U32(s.pointSet), w.Zeros(8);
      w.U8(s.ausmOn), w.U8(0), w.U16(s.ausmRadius), w.U8(s.mode), w.Zeros(11);
      for (const Dosage& d : s.dosage) {
        for (uint16_t v : d) w.U16(v);
        w.Zeros(4);
      }
    }
    return w.Bytes();
  }

  Bytes SubBlock() const { return ParamFileBuilder::Framed("AUPPSB", 0x00020000, Contents()); }

  // The file with this sub-block for the model, after another model's and before a second
  // entry of the model (which the reader never reaches).
  Bytes File(ParamFileBuilder* builder = nullptr) const {
    ParamFileBuilder local;
    ParamFileBuilder& b = builder ? *builder : local;
    b.blocks = {{0x10a00, {{"RT-51300K", kStamp, 0, Bytes(48, 0)}}},
                {0x10100,
                 {{"RT-52100K", kStamp, 0, Bytes(64, 9)},
                  {"RT-51300K", kStamp, 0, SubBlock()},
                  {"RT-51300K", kStamp + 1, 0, Bytes(64, 9)}}}};
    return b.Build();
  }
};

}  // namespace AusmTest
