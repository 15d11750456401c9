/*
 * Records the image by drawing it with CopyBits into an open QuickDraw picture whose putPicProc is
 * replaced, so the picture's bytes stream to the file. Create sets up the buffer, offscreen band,
 * file and port, and leaves the picture open. PutData then cuts the incoming rows into bands, and
 * RenderingPicture draws each band as side-by-side strips; every draw comes back through
 * PutPicProc and PutPicSelf into the write buffer. Terminate must come last: it closes the
 * picture, flushes the buffer and fills in the size and frame that Create left as zeros.
 */
#include "CPictExporter.h"

#include <cstring>

#include "FixMath.h"
#include "LGWorld.h"
#include "MacMemory.h"
#include "UByteOrder.h"
#include "UDrawingState.h"
#include "UImage.h"
#include "UTwHelper.h"
#include "kNewPtr.h"

namespace {

constexpr long kPutBufferSize = 8192;
constexpr unsigned long kBandBytes = 0x200000;
constexpr unsigned long kRowBitsLimit = 0x3FFF;  // QuickDraw's row bytes stay below 0x4000
constexpr long kHeaderBytes = 512;
constexpr long kPictureHeaderBytes = 10;  // size and frame, filled in at the end
constexpr long kMaxPictureSide = 0x7FFF;
constexpr OSType kPictType = FOUR_CHAR("PICT");
constexpr OSType kAnyCreator = FOUR_CHAR("????");

[[noreturn]] void ThrowMemError() {
  const OSErr err = MemError();
  throw LException(err != noErr ? err : memFullErr);
}

// The depth a picture draws a pixel type at, or 0 when it has no picture path.
short PictureDepth(const TW_IMAGEINFO& info) {
  // The image and picture depths differ only for RGB: packed 24-bit pixels are drawn from a 32-bit
  // offscreen, so RenderingPicture has to expand them, while the other two types are copied byte
  // for byte.
  if (info.PixelType == TWPT_BW && info.BitsPerPixel == 1) return 1;
  if (info.PixelType == TWPT_GRAY && info.BitsPerPixel == 8) return 8;
  if (info.PixelType == TWPT_RGB && info.BitsPerPixel == 24) return 32;
  return 0;
}

unsigned long RowBytesOf(unsigned long bitsPerPixel, unsigned long width) { return (bitsPerPixel * width + 7) / 8; }

// A resolution truncated to a whole number, as a Fixed.
Fixed PictureResolution(const TW_FIX32& resolution) {
  const float dpi = UTwHelper::Fix32ToFloat(resolution);
  // Writing the test as !(dpi > 0) sends a NaN to 0 along with zero and negative values. 299.9
  // gives 299, and anything from 32767 up is held at 32767 so that it fits the short.
  const short whole = !(dpi > 0) ? 0 : dpi >= float(kMaxPictureSide) ? short(kMaxPictureSide) : short(dpi);
  return FixRatio(whole, 1);
}

}  // namespace

CPictExporter::~CPictExporter() { Release(); }

// Frees what Create made and Terminate did not, so a failed Create leaks nothing.
void CPictExporter::Release() {
  if (mPicturePort) {
    DisposePort(mPicturePort);
    mPicturePort = nullptr;
    mOpen = false;
  }
  if (mPicture) {
    KillPicture(mPicture);
    mPicture = nullptr;
  }
  delete mOffscreen;
  mOffscreen = nullptr;
  if (mColorTable) {
    DisposeCTable(mColorTable);
    mColorTable = nullptr;
  }
  kDisposePtr(mPutBuffer);
  mPutBuffer = nullptr;
}

OSErr CPictExporter::Create(const FSSpec& file, const TW_IMAGEINFO& info, unsigned short pixelFlavor) {
  const short depth = PictureDepth(info);
  // 16-bit samples and other pixel types have no picture path: refused, not written as garbage.
  if (!depth || info.ImageWidth <= 0 || info.ImageLength <= 0 || info.ImageWidth > kMaxPictureSide ||
      info.ImageLength > kMaxPictureSide)
    throw LException(paramErr);
  mInfo = info;
  if (!(mPutBuffer = kNewPtr(kPutBufferSize))) ThrowMemError();
  mBufferedBytes = 0;

  const unsigned long width = unsigned(info.ImageWidth), length = unsigned(info.ImageLength);
  // The limit is divided by bits per pixel, so a strip is at most 16383 pixels wide at depth 1,
  // 2047 at depth 8 and 511 at depth 32.
  mStripWidth = kRowBitsLimit / unsigned(depth);
  if (mStripWidth > width) mStripWidth = width;
  // Strips of a wider 1-bit image start on whole source bytes.
  if (depth == 1 && mStripWidth < width) mStripWidth &= ~7ul;
  const unsigned long stripRowBytes = depth == 1 ? (mStripWidth + 7) / 8 : unsigned(depth) * mStripWidth / 8;
  // A full strip at depth 32 has 511 * 4 = 2044 bytes a row, which gives 2097152 / 2044 = 1026
  // rows. The width is at least 1 here, so the divisor is never zero, and the cap at the image
  // length keeps the value within a short.
  mBandRows = kBandBytes / stripRowBytes;
  if (mBandRows > length) mBandRows = length;

  if (depth != 32 && !(mColorTable = UImage::CreateCTabHandle(depth, short(pixelFlavor)))) ThrowMemError();
  const Rect band = {0, 0, short(mBandRows), short(mStripWidth)};
  mOffscreen = UImage::CreateOffscreen(band, depth, mColorTable, nullptr);

  // The result is not looked at, so a file that does not exist yet does not stop the export.
  FSpDelete(&file);
  mStream.reset(new LFileStream(file));
  mStream->CreateNewDataFile(kAnyCreator, kPictType, smSystemScript);
  mStream->OpenDataFork(fsRdWrPerm);
  // These 522 zero bytes hold the place of the file header and the start of the picture. The
  // second part is overwritten in Terminate, when the frame is known. The count is even, so the
  // parity of mPictureLength is also that of the picture data.
  const char zeros[kHeaderBytes + kPictureHeaderBytes] = {};
  mStream->WriteBlock(zeros, sizeof zeros);
  mPictureLength = sizeof zeros;

  OpenCPicParams params = {};
  params.srcRect = {0, 0, short(length), short(width)};
  params.hRes = PictureResolution(info.XResolution);
  params.vRes = PictureResolution(info.YResolution);
  params.version = -2;

  if (!(mPicturePort = CreateNewPort())) ThrowMemError();
  // The standard procedures are filled in first and putPicProc replaced after them; the other
  // order would overwrite the replacement. Both come before OpenCPicture, so that what opening
  // emits also goes to the file.
  SetStdCProcs(&mProcs);
  mProcs.putPicProc = NewQDPutPicUPP(PutPicProc);
  StGrafPortSaver saver(mPicturePort);
  SetPortGrafProcs(mPicturePort, &mProcs);
  if (!(mPicture = OpenCPicture(&params))) ThrowMemError();
  ClipRect(&params.srcRect);
  // Set last, so PutData refuses rows until the whole set-up has succeeded.
  mOpen = true;
  mRowsDone = 0;
  return noErr;
}

OSErr CPictExporter::PutData(unsigned char* rows, unsigned long rowCount) {
  if (!mOpen || (!rows && rowCount)) return paramErr;
  const unsigned long length = unsigned(mInfo.ImageLength);
  // mRowsDone never passes length because of this cap, so the subtraction cannot wrap. With 90 of
  // 100 rows done, a call with 20 rows draws 10.
  if (rowCount > length - mRowsDone) rowCount = length - mRowsDone;
  const unsigned long rowBytes = RowBytesOf(unsigned(mInfo.BitsPerPixel), unsigned(mInfo.ImageWidth));
  // With 1026 rows to a band, 2500 rows are drawn as 1026, 1026 and 448. RenderingPicture moves
  // mRowsDone on; done only tracks the place in the caller's buffer.
  for (unsigned long done = 0; done < rowCount;) {
    const unsigned long n = rowCount - done < mBandRows ? rowCount - done : mBandRows;
    RenderingPicture(rows + done * rowBytes, n);
    done += n;
  }
  return noErr;
}

void CPictExporter::RenderingPicture(unsigned char* rows, unsigned long rowCount) {
  if (rowCount == 0) return;
  const unsigned long width = unsigned(mInfo.ImageWidth), bpp = unsigned(mInfo.BitsPerPixel);
  // Rounded up so that a narrow last strip counts: an RGB row of 1200 pixels makes strips of 511,
  // 511 and 178.
  const unsigned long strips = (width + mStripWidth - 1) / mStripWidth;
  const unsigned long srcRowBytes = RowBytesOf(bpp, width), stripSrcBytes = RowBytesOf(bpp, mStripWidth);
  GWorldPtr world = mOffscreen->GetMacGWorld();
  PixMapHandle pm = GetGWorldPixMap(world);
  unsigned char* base = reinterpret_cast<unsigned char*>(GetPixBaseAddr(pm));
  const unsigned long offRowBytes = unsigned(GetPixRowBytes(pm));

  StGrafPortSaver saver(mPicturePort);
  SetPortGrafProcs(mPicturePort, &mProcs);
  unsigned long x = 0, srcOffset = 0;
  for (unsigned long s = 0; s < strips; ++s) {
    const unsigned long w = width - x < mStripWidth ? width - x : mStripWidth;
    // The last strip takes the bytes that remain. A 1-bit row of 20000 pixels has 2500 bytes, so
    // strips of 16376 pixels take 2047 and then 453 bytes.
    const unsigned long bytes = srcRowBytes - srcOffset < stripSrcBytes ? srcRowBytes - srcOffset : stripSrcBytes;
    for (unsigned long r = 0; r < rowCount; ++r) {
      unsigned char* from = rows + r * srcRowBytes + srcOffset;
      unsigned char* to = base + r * offRowBytes;
      if (mInfo.PixelType == TWPT_RGB)
        UImage::RawDataToXRGB(w, 1, offRowBytes, from, to);
      else
        std::memcpy(to, from, bytes);
    }
    const Rect from = {0, 0, short(rowCount), short(w)};
    const Rect to = {short(mRowsDone), short(x), short(mRowsDone + rowCount), short(x + w)};
    // Set before each CopyBits so that the first bytes it emits start on an even offset.
    mAlign = true;
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(mPicturePort), &from, &to, srcCopy, nullptr);
    x += w;
    srcOffset += stripSrcBytes;
  }
  mRowsDone += rowCount;
}

// QuickDraw calls this without an object, so the exporter is looked up; with none registered the
// bytes are dropped.
void CPictExporter::PutPicProc(const void* data, short byteCount) {
  if (CImageExporter* exporter = CImageExporter::GetExporter())
    exporter->PutPicSelf(static_cast<char*>(const_cast<void*>(data)), byteCount);
}

// Opcodes of a version 2 picture start on even offsets. When a new drawing call begins at an odd
// length, say 1003, one zero byte is written first. mAlign is then cleared, because a pad between
// later pieces of the same call would land inside its data.
void CPictExporter::PutPicSelf(char* data, short byteCount) {
  if (mAlign && (mPictureLength & 1)) {
    const char zero = 0;
    long one = 1;
    InternalPutBytes(&zero, one);
    mPictureLength += one;
  }
  long count = byteCount;
  InternalPutBytes(data, count);
  mPictureLength += count;
  mAlign = false;
}

void CPictExporter::InternalPutBytes(const void* data, long& byteCount) {
  const char* p = static_cast<const char*>(data);
  for (long left = byteCount; left > 0;) {
    long n = kPutBufferSize - mBufferedBytes;
    if (n > left) n = left;
    std::memcpy(mPutBuffer + mBufferedBytes, p, size_t(n));
    mBufferedBytes += n;
    p += n;
    left -= n;
    if (mBufferedBytes == kPutBufferSize) FlushBuffer();
  }
}

void CPictExporter::FlushBuffer() {
  if (mBufferedBytes == 0) return;
  const long n = mBufferedBytes;
  // Cleared before the write, so a write that throws does not leave the same bytes to be sent
  // again.
  mBufferedBytes = 0;
  mStream->WriteBlock(mPutBuffer, SInt32(n));
}

OSErr CPictExporter::Terminate() {
  // Closing the picture still emits bytes through putPicProc, so it has to come before FlushBuffer
  // and needs the replaced procedures in the port.
  if (mOpen) {
    StGrafPortSaver saver(mPicturePort);
    SetPortGrafProcs(mPicturePort, &mProcs);
    mAlign = true;
    ClosePicture();
    mOpen = false;
  }
  if (mPicturePort) {
    DisposePort(mPicturePort);
    mPicturePort = nullptr;
  }
  if (mStream) {
    FlushBuffer();
    Rect frame = {};
    if (mPicture) QDGetPictureBounds(mPicture, &frame);
    CByteWriter w;
    w.U16(uint16_t(mPictureLength));
    w.S16(frame.top);
    w.S16(frame.left);
    w.S16(frame.bottom);
    w.S16(frame.right);
    mStream->SetMarker(kHeaderBytes, streamFrom_Start);
    mStream->WriteBlock(w.Bytes().data(), SInt32(w.Size()));
    mStream->CloseDataFork();
  }
  Release();
  return noErr;
}
