/*
 * Decodes a PICT file held in memory into an RGB canvas, along with a list of its records and
 * copies. ReadPict takes the frame, allocates the canvas and passes one CByteReader down through
 * ReadRecords, ReadCopy and ReadRow. They share its position, so a step has to consume exactly its
 * own bytes for the next to start in the right place. Errors come back as strings, empty for
 * success, and end in SPict::error; what was drawn before an error stays in the canvas. Copies are
 * drawn in file order, so a later one covers an earlier one.
 */
#include "PictReader.h"

#include <algorithm>
#include <new>

#include "UByteOrder.h"

namespace {

// PackBits turns 2 bytes into at most 128, and 1-bit pixels take 8 a byte: the most pixels
// one byte of a file can draw.
constexpr uint64_t kMaxPixelsPerByte = 128 / 2 * 8;

constexpr uint16_t kBitsRect = 0x0090;
constexpr uint16_t kPackBitsRect = 0x0098;
constexpr uint16_t kDirectBitsRect = 0x009A;

SPictRect ReadRect(CByteReader& r) {
  SPictRect q;
  q.top = r.S16();
  q.left = r.S16();
  q.bottom = r.S16();
  q.right = r.S16();
  return q;
}

// Shared edges count as inside. An inverted inner rectangle fails on its negative width or height,
// while an empty one within the edges passes.
bool Inside(const SPictRect& inner, const SPictRect& outer) {
  return inner.Width() >= 0 && inner.Height() >= 0 && inner.left >= outer.left && inner.top >= outer.top &&
         inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// A count byte n from 0 to 127 is followed by n + 1 literal bytes; from -1 to -127 it repeats the
// next byte 1 - n times, so FE 07 gives 07 07 07; -128 produces nothing.
bool UnpackBits(CByteReader& r, size_t packedBytes, std::vector<uint8_t>& out, size_t want) {
  if (packedBytes > r.Remaining()) return false;
  const size_t end = r.Pos() + packedBytes;
  out.clear();
  // Stopping once out is longer than want limits the excess to one run, whatever packedBytes
  // claims.
  while (r.Pos() < end && r.Ok() && out.size() <= want) {
    const int n = r.S8();
    if (n >= 0) {
      for (int i = 0; i <= n; ++i) out.push_back(r.U8());
    } else if (n != -128) {
      const uint8_t b = r.U8();
      out.insert(out.end(), size_t(1 - n), b);
    }
  }
  // A run that reads beyond the packed bytes leaves the position past end and is refused here.
  return r.Ok() && r.Pos() == end && out.size() == want;
}

// One row of pixel data: raw below 8 row bytes, else counted and packed.
bool ReadRow(CByteReader& r, size_t rowBytes, size_t want, std::vector<uint8_t>& out) {
  // For rows this short ReadCopy passes want equal to rowBytes, so the whole row is consumed.
  if (rowBytes < 8) {
    out.resize(want);
    return r.Bytes(out.data(), want);
  }
  const size_t count = rowBytes > 250 ? r.U16() : r.U8();
  return UnpackBits(r, count, out, want);
}

std::string Number(long n) { return std::to_string(n); }

// The pixel map after the row word and bounds: packing, pixel size and components, and for
// indexed copies the colour table.
std::string ReadPixMap(CByteReader& r, uint16_t op, SPictCopy& c, int& cmpCount) {
  r.Skip(2);  // version
  c.packType = r.S16();
  r.Skip(4 + 8 + 2);  // pack size, resolutions, pixel type
  c.pixelSize = r.S16();
  cmpCount = r.S16();
  r.Skip(2 + 12);  // component size, plane bytes, table, reserved
  if (!r.Ok()) return "truncated";
  const int s = c.pixelSize;
  if (s != 1 && s != 2 && s != 4 && s != 8 && s != 16 && s != 32) return "pixel size " + Number(s);
  if (op == kDirectBitsRect) {
    if (s != 32) return "direct pixels of " + Number(s) + " bits are not read here";
    if (cmpCount != 3 && cmpCount != 4) return "direct pixels of " + Number(cmpCount) + " components";
    return "";
  }
  if (s > 8) return "indexed pixels of " + Number(s) + " bits";
  r.Skip(4);  // seed
  const uint16_t flags = r.U16();
  const int n = r.S16() + 1;
  // Sized by the pixel size and not by the entry count, so any index a pixel can form has an
  // entry: 4 bits give 16 x 3 = 48 words. Entries the file leaves out stay black.
  c.table.assign((size_t(1) << s) * 3, 0);
  for (int i = 0; i < n && r.Ok(); ++i) {
    const uint16_t value = r.U16();
    // With the top flag bit set an entry's place is its index; otherwise its value word is.
    // Entries beyond the table are still read, to keep the reader in step, but dropped.
    const size_t index = (flags & 0x8000) ? size_t(i) : value;
    for (int k = 0; k < 3; ++k) {
      const uint16_t v = r.U16();
      if (index * 3 + k < c.table.size()) c.table[index * 3 + k] = v;
    }
  }
  return r.Ok() ? "" : "truncated";
}

// A CopyBits record, drawn into the canvas; the error, or empty.
std::string ReadCopy(CByteReader& r, uint16_t op, size_t at, SPict& p) {
  SPictCopy c;
  c.opcode = op;
  c.offset = at;
  if (op == kDirectBitsRect) r.Skip(4);  // base address
  const uint16_t rowWord = r.U16();
  const size_t rowBytes = rowWord & 0x3FFF;
  const SPictRect bounds = ReadRect(r);
  int cmpCount = 1;
  if (rowWord & 0x8000) {
    const std::string error = ReadPixMap(r, op, c, cmpCount);
    if (!error.empty()) return error;
  } else if (op == kDirectBitsRect) {
    return "direct pixels without a pixel map";
  } else {
    // A plain bitmap has no table: bit 0 is white, bit 1 black.
    c.table = {65535, 65535, 65535, 0, 0, 0};
  }
  c.src = ReadRect(r);
  c.dst = ReadRect(r);
  r.Skip(2);  // mode
  if (!r.Ok()) return "truncated";
  if (bounds.Width() <= 0 || bounds.Height() < 0) return "empty bounds";
  if (!Inside(c.src, bounds)) return "a source outside its bounds";
  if (!(c.src.Width() == c.dst.Width() && c.src.Height() == c.dst.Height())) return "scaled copies are not read here";
  // Together with the source and size checks above, this keeps the canvas offsets in the drawing
  // loop within p.rgb.
  if (!Inside(c.dst, p.frame)) return "drawn outside the frame";
  const size_t w = size_t(bounds.Width());
  if (rowBytes * 8 < w * size_t(c.pixelSize)) return "rows of " + Number(long(rowBytes)) + " bytes are too short";

  const bool planes = op == kDirectBitsRect && c.packType == 4 && rowBytes >= 8;
  // The unpacked length each row must have exactly: 100 pixels of 3 components make 300 bytes when
  // stored by component, otherwise it is rowBytes.
  const size_t want = planes ? w * size_t(cmpCount) : rowBytes;
  const size_t W = size_t(p.frame.Width());
  std::vector<uint8_t> row;
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    if (!ReadRow(r, rowBytes, want, row)) return "bad pixel data";
    // Rows outside the source are skipped only after reading, since the next row starts where this
    // one ends.
    if (y < c.src.top || y >= c.src.bottom) continue;
    for (int x = c.src.left; x < c.src.right; ++x) {
      const size_t i = size_t(x - bounds.left);
      uint8_t rgb[3];
      if (op == kDirectBitsRect) {
        for (int k = 0; k < 3; ++k) rgb[k] = planes ? row[size_t(k) * w + i] : row[4 * i + 1 + size_t(k)];
      } else {
        const size_t bit = i * size_t(c.pixelSize);
        // The leftmost pixel sits in the highest bits. For 2-bit pixels, i = 5 gives bit 10: byte
        // 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
        const unsigned index = (row[bit / 8] >> (8 - c.pixelSize - int(bit % 8))) & ((1u << c.pixelSize) - 1);
        for (int k = 0; k < 3; ++k) rgb[k] = uint8_t(c.table[index * 3 + k] >> 8);
      }
      // Moves from source to frame coordinates: x = 12 with src.left 10, dst.left 110 and
      // frame.left 100 lands in column 12.
      const size_t cx = size_t(c.dst.left + (x - c.src.left) - p.frame.left);
      const size_t cy = size_t(c.dst.top + (y - c.src.top) - p.frame.top);
      std::copy(rgb, rgb + 3, p.rgb.begin() + ptrdiff_t((cy * W + cx) * 3));
    }
  }
  p.copies.push_back(std::move(c));
  return "";
}

// Every record after the frame up to the end record; the error, or empty.
std::string ReadRecords(CByteReader& r, SPict& p) {
  bool version2 = false;
  while (r.Ok()) {
    // Pixel data of odd length is followed by a pad byte: records start on even offsets.
    if ((r.Pos() & 1) && r.U8() != 0) return "no pad before " + Number(long(r.Pos()));
    const size_t at = r.Pos();
    const uint16_t op = r.U16();
    if (!r.Ok()) break;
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
        if (!version2) return "not version 2";
        break;
      case 0x0C00:
        r.Skip(4);
        p.hRes = r.U32();
        p.vRes = r.U32();
        r.Skip(12);
        break;
      case 0x0001: {
        const uint16_t size = r.U16();
        // The size counts its own two bytes, so 10 is the word plus an 8-byte rectangle; a smaller
        // value could make the subtraction below wrap.
        if (size < 10) return "bad clip";
        r.Skip(size - 2u);
        break;
      }
      case kBitsRect:
      case kPackBitsRect:
      case kDirectBitsRect: {
        const std::string error = ReadCopy(r, op, at, p);
        if (!error.empty()) return error;
        break;
      }
      default: return "unknown opcode " + Number(op);
    }
  }
  if (!r.Ok()) return "truncated";
  if (!version2) return "no version record";
  // The end opcode's two bytes must be the last in the file.
  if (p.endOffset + 2 != r.Size()) return "bytes after the end record";
  return "";
}

}  // namespace

SPict ReadPict(const std::vector<uint8_t>& file) {
  SPict p;
  CByteReader r(file.data(), file.size());
  // Early returns use the comma operator: the error is set, then p itself is returned.
  if (!r.Seek(512)) return p.error = "no picture header", p;
  p.sizeWord = r.U16();
  p.frame = ReadRect(r);
  if (!r.Ok()) return p.error = "truncated", p;
  const int W = p.frame.Width(), H = p.frame.Height();
  if (W <= 0 || H <= 0) return p.error = "empty frame", p;
  // With 1000 bytes left, up to 512000 pixels pass: 800 x 600 is accepted, 1000 x 600 is not. The
  // product needs 64 bits, as each side can reach 65535.
  if (uint64_t(W) * uint64_t(H) > uint64_t(r.Remaining()) * kMaxPixelsPerByte)
    return p.error = "a frame of " + Number(W) + " x " + Number(H) + " is more than the file can draw", p;
  try {
    p.rgb.assign(size_t(W) * size_t(H) * 3, 0);
  } catch (const std::bad_alloc&) {
    return p.error = "no memory for a frame of " + Number(W) + " x " + Number(H), p;
  }
  p.error = ReadRecords(r, p);
  return p;
}
