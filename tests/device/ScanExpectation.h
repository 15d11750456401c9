// What a scan must deliver: the glass under each sample, as the simulator's optics see it at
// the positions the scan's registers programmed, converted as the driver converts it.
#pragma once
#include <algorithm>
#include <vector>

#include "DriverRecords.h"
#include "KoraSim.h"
#include "ScanParameter.h"

namespace glass {

struct Request {
  const char* what;
  UInt16 xres, yres, left, top, width, length;
  UInt8 type, bits;
};

inline SCANPARAMETER Record(const Request& r) {
  SCANPARAMETER p{};
  p.wXResolution = r.xres;
  p.wYResolution = r.yres;
  p.wLeft = r.left;
  p.wTop = r.top;
  p.wWidth = r.width;
  p.wLength = r.length;
  p.bImageType = r.type;
  p.bBits = r.bits;
  p.b19 = 1;
  p.b22 = 1;
  p.b23 = 255;
  p.b25 = 2;
  return p;
}

// The glass under row `row` of raw line k of the scan, as the sensor digitises it.
inline UInt16 Raw(const KoraSim::ScanRecord& s, UInt8 channel, UInt32 k, UInt32 row, UInt32 i) {
  SInt32 y = s.firstLineY + SInt32(k * s.stepsPerLine + row * s.stepsPerLine / 3);
  SInt32 x = s.leftOptical + SInt32(i * s.stepOptical);
  return KoraSim::SensorValue(channel, KoraSim::GlassValue(channel, x, y));
}

// What the driver must deliver for a request, built from the scan the controller ran. Call it
// while the scan's registers still hold (before StopScan).
inline std::vector<UInt8> Expected(const Request& r, const KoraSim::ScanRecord& s, UInt32 width, UInt32 lines,
                            bool bgrRows = false) {
  std::vector<UInt8> out;
  const bool at75 = r.xres == 75 && r.yres == 75 && r.type != 5;
  const UInt8 threshold = KoraSim::Register(0x2E);
  const UInt32 rate = r.type == 5 && r.yres < 600 ? 600 / r.yres : 1;
  const bool reduced = (r.type == 4 || r.type == 5) && r.xres == 1200 && r.yres == 1200;
  auto rowOf = [&](UInt8 channel) { return UInt32(bgrRows ? 2 - channel : channel); };
  for (UInt32 j = 0; j < lines; ++j) {
    const UInt32 k = j * rate;
    if (r.type == 0 && !at75) {
      for (UInt32 byte = 0; byte < width / 8; ++byte) {
        UInt8 v = 0;
        for (UInt32 b = 0; b < 8; ++b)
          if ((Raw(s, 1, k, 0, byte * 8 + b) >> 8) < threshold) v |= UInt8(0x80 >> b);
        out.push_back(v);
      }
    } else if (r.type == 2 && !at75) {
      for (UInt32 i = 0; i < width; ++i) {
        UInt16 v = Raw(s, 1, k, 0, i);
        if (r.bits == 16) out.push_back(UInt8(v));
        out.push_back(UInt8(v >> 8));
      }
    } else if (at75 && r.type == 2) {
      for (UInt32 i = 0; i < width; ++i) out.push_back(UInt8(Raw(s, 1, k, rowOf(1), i) >> 8));
    } else if (at75 && r.type == 0) {
      for (UInt32 byte = 0; byte < width / 8; ++byte) {
        UInt8 v = 0;
        for (UInt32 b = 0; b < 8; ++b)
          if ((Raw(s, 1, k, rowOf(1), byte * 8 + b) >> 8) < threshold) v |= UInt8(0x80 >> b);
        out.push_back(v);
      }
    } else {
      for (UInt32 i = 0; i < width; ++i) {
        for (UInt8 c = 0; c < 3; ++c) {
          bool last = c == (bgrRows ? 0 : 2);
          UInt16 v = reduced ? (last ? Raw(s, c, k, rowOf(c), i) : Raw(s, c, k + 1, rowOf(c), i))
                             : Raw(s, c, k, rowOf(c), i);
          if (r.bits == 48) out.push_back(UInt8(v));
          out.push_back(UInt8(v >> 8));
        }
      }
    }
  }
  return out;
}

// Pixels of a delivered line.
inline UInt32 Width(const Request& r, const tagDataStatus& d) {
  return r.type == 0 ? d.dwBytesPerLine * 8 : d.dwBytesPerLine * 8 / r.bits;
}

// The first index where two buffers differ, or -1.
inline long FirstDifference(const std::vector<UInt8>& a, const std::vector<UInt8>& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return long(i);
  return a.size() == b.size() ? -1 : long(n);
}

}  // namespace glass
