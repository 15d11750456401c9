// A real picture file, recorded by QuickDraw as the driver's picture writer records one: the
// 512 bytes of a file's header, then 16 x 8 pixels of the given depth (8 grey: packed indexed
// rows, 32 RGB: direct, 1 line art: unpacked one-bit rows) copied into the picture. Empty when
// the pixels cannot be had.
#pragma once
#include <cstdint>
#include <vector>

#include "Carbon.h"
#include "FixMath.h"

inline std::vector<uint8_t> RecordedPicture(SInt16 depth) {
  const Rect frame = {0, 0, 8, 16};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, depth, &frame, nullptr, nullptr, 0) != noErr) return {};
  PixMapHandle pm = GetGWorldPixMap(world);
  for (long y = 0; y < 8; ++y) {
    UInt8* row = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm);
    for (long i = 0; i < 16 * depth / 8; ++i) row[i] = UInt8((y * 16 + i) * 37);
  }
  CGrafPtr port = CreateNewPort();
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  OpenCPicParams params = {frame, FixRatio(300, 1), FixRatio(300, 1), -2, 0, 0};
  PicHandle pic = OpenCPicture(&params);
  ClipRect(&frame);
  CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &frame, &frame, srcCopy, nullptr);
  ClosePicture();
  SetPort(saved);
  DisposePort(port);
  DisposeGWorld(world);
  const Handle h = reinterpret_cast<Handle>(pic);
  std::vector<uint8_t> file(512, 0);
  file.insert(file.end(), *h, *h + GetHandleSize(h));
  KillPicture(pic);
  return file;
}
