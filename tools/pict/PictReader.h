// A reader of PICT version 2 files, written from the format: the 512-byte file
// header, the size word and frame, then records on even offsets; CopyBits records
// (BitsRect, PackBitsRect, DirectBitsRect) are drawn into an RGB canvas of the frame's size.
// A record that does not start on an even offset makes the reading fail.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "UByteOrder.h"

struct SPictRect {
  int top = 0, left = 0, bottom = 0, right = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const SPictRect& o) const {
    return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
  }
};

struct SPictCopy {
  uint16_t opcode;
  size_t offset;  // in the file
  int pixelSize;
  int packType;
  SPictRect src, dst;
  std::vector<uint16_t> table;  // red, green, blue of each entry
};

struct SPict {
  std::string error;  // empty when the whole file was read
  uint16_t sizeWord = 0;
  SPictRect frame;
  uint32_t hRes = 0, vRes = 0;
  std::vector<SPictCopy> copies;
  std::vector<size_t> recordOffsets;
  size_t endOffset = 0;
  std::vector<uint8_t> rgb;  // frame width x height x 3
};

namespace pict_reader {

inline SPictRect ReadRect(CByteReader& r) {
  SPictRect q;
  q.top = r.S16();
  q.left = r.S16();
  q.bottom = r.S16();
  q.right = r.S16();
  return q;
}

inline bool UnpackBits(CByteReader& r, size_t packedBytes, std::vector<uint8_t>& out, size_t want) {
  const size_t end = r.Pos() + packedBytes;
  out.clear();
  while (r.Pos() < end && r.Ok()) {
    const int n = r.S8();
    if (n >= 0) {
      for (int i = 0; i <= n; ++i) out.push_back(r.U8());
    } else if (n != -128) {
      const uint8_t b = r.U8();
      out.insert(out.end(), size_t(1 - n), b);
    }
  }
  return r.Ok() && r.Pos() == end && out.size() == want;
}

// One row of pixel data: raw below 8 row bytes, else counted and packed.
inline bool ReadRow(CByteReader& r, size_t rowBytes, size_t want, std::vector<uint8_t>& out) {
  if (rowBytes < 8) {
    out.resize(want);
    return r.Bytes(out.data(), want);
  }
  const size_t count = rowBytes > 250 ? r.U16() : r.U8();
  return UnpackBits(r, count, out, want);
}

}  // namespace pict_reader

inline SPict ReadPict(const std::vector<uint8_t>& file) {
  using namespace pict_reader;
  SPict p;
  CByteReader r(file.data(), file.size());
  if (!r.Seek(512)) return p.error = "no picture header", p;
  p.sizeWord = r.U16();
  p.frame = ReadRect(r);
  const int W = p.frame.Width(), H = p.frame.Height();
  if (W <= 0 || H <= 0) return p.error = "empty frame", p;
  p.rgb.assign(size_t(W) * H * 3, 0);
  bool version2 = false;
  while (r.Ok()) {
    // Pixel data of odd length is followed by a pad byte: records start on even offsets.
    if ((r.Pos() & 1) && r.U8() != 0) return p.error = "no pad before " + std::to_string(r.Pos()), p;
    const size_t at = r.Pos();
    const uint16_t op = r.U16();
    p.recordOffsets.push_back(at);
    if (op == 0x00FF) {
      p.endOffset = at;
      break;
    }
    switch (op) {
      case 0x0000:
      case 0x001E: break;
      case 0x0011:
        version2 = r.U16() == 0x02FF;
        if (!version2) return p.error = "not version 2", p;
        break;
      case 0x0C00: {
        r.Skip(4);
        p.hRes = r.U32();
        p.vRes = r.U32();
        r.Skip(12);
        break;
      }
      case 0x0001: {
        const uint16_t size = r.U16();
        if (size < 10) return p.error = "bad clip", p;
        r.Skip(size - 2u);
        break;
      }
      case 0x0090:
      case 0x0098:
      case 0x009A: {
        SPictCopy c{op, at, 1, 0, {}, {}, {}};
        if (op == 0x009A) r.Skip(4);
        const uint16_t rowWord = r.U16();
        const size_t rowBytes = rowWord & 0x3FFF;
        const SPictRect bounds = ReadRect(r);
        int cmpCount = 1;
        if (rowWord & 0x8000) {
          r.Skip(2);
          c.packType = r.S16();
          r.Skip(4 + 8 + 2);
          c.pixelSize = r.S16();
          cmpCount = r.S16();
          r.Skip(2 + 12);
          if (op != 0x009A) {
            r.Skip(4);
            const uint16_t flags = r.U16();
            const int n = r.S16() + 1;
            c.table.assign(size_t(1 << c.pixelSize) * 3, 0);
            for (int i = 0; i < n; ++i) {
              const uint16_t value = r.U16();
              const size_t index = (flags & 0x8000) ? size_t(i) : value;
              for (int k = 0; k < 3; ++k) {
                const uint16_t v = r.U16();
                if (index * 3 + k < c.table.size()) c.table[index * 3 + k] = v;
              }
            }
          }
        } else {
          c.table = {65535, 65535, 65535, 0, 0, 0};
        }
        c.src = ReadRect(r);
        c.dst = ReadRect(r);
        r.Skip(2);
        if (!(c.src.Width() == c.dst.Width() && c.src.Height() == c.dst.Height()))
          return p.error = "scaled copies are not read here", p;
        std::vector<uint8_t> row;
        const bool planes = op == 0x009A && c.packType == 4 && rowBytes >= 8;
        const size_t w = size_t(bounds.Width());
        const size_t want = op == 0x009A ? (planes ? w * size_t(cmpCount) : rowBytes) : rowBytes;
        for (int y = bounds.top; y < bounds.bottom; ++y) {
          if (!ReadRow(r, rowBytes, want, row)) return p.error = "bad pixel data", p;
          if (y < c.src.top || y >= c.src.bottom) continue;
          for (int x = c.src.left; x < c.src.right; ++x) {
            const size_t i = size_t(x - bounds.left);
            uint8_t rgb[3];
            if (op == 0x009A) {
              for (int k = 0; k < 3; ++k) rgb[k] = planes ? row[size_t(k) * w + i] : row[4 * i + 1 + size_t(k)];
            } else {
              const size_t bit = i * size_t(c.pixelSize);
              const unsigned index =
                  (row[bit / 8] >> (8 - c.pixelSize - int(bit % 8))) & ((1u << c.pixelSize) - 1);
              for (int k = 0; k < 3; ++k) rgb[k] = uint8_t(c.table[index * 3 + k] >> 8);
            }
            const int cx = c.dst.left + (x - c.src.left) - p.frame.left;
            const int cy = c.dst.top + (y - c.src.top) - p.frame.top;
            if (cx < 0 || cy < 0 || cx >= W || cy >= H) return p.error = "drawn outside the frame", p;
            std::copy(rgb, rgb + 3, p.rgb.begin() + (ptrdiff_t(cy) * W + cx) * 3);
          }
        }
        p.copies.push_back(c);
        break;
      }
      default: return p.error = "unknown opcode " + std::to_string(op), p;
    }
  }
  if (!r.Ok()) return p.error = "truncated", p;
  if (!version2) return p.error = "no version record", p;
  if (p.endOffset + 2 != file.size()) p.error = "bytes after the end record";
  return p;
}
