// The picture file writer: records a transfer's rows into a QuickDraw picture strip by strip
// through an offscreen band of at most 2 MB, and writes the picture's bytes to a PICT file
// through an 8 KB buffer as QuickDraw hands them over. Takes 1-bit black and white, 8-bit
// grey and 24-bit RGB images with packed rows.
#pragma once
#include "CImageExporter.h"
#include "Quickdraw.h"

class LGWorld;

class CPictExporter : public CImageExporter {
 public:
  CPictExporter() = default;
  ~CPictExporter() override;

  // Refuses with paramErr an image it has no picture path for (16 or 48 bits, another pixel
  // type, or a side beyond a picture's 16-bit coordinates).
  OSErr Create(const FSSpec& file, const TW_IMAGEINFO& info, unsigned short pixelFlavor) override;
  // Rows past the image's length are not drawn.
  OSErr PutData(unsigned char* rows, unsigned long rowCount) override;
  OSErr Terminate() override;
  void PutPicSelf(char* data, short byteCount) override;

  static void PutPicProc(const void* data, short byteCount);

 protected:
  virtual void RenderingPicture(unsigned char* rows, unsigned long rowCount);
  void InternalPutBytes(const void* data, long& byteCount);
  void FlushBuffer();

 private:
  void Release();

  char* mPutBuffer = nullptr;
  unsigned long mBandRows = 0;
  unsigned long mRowsDone = 0;
  CGrafPtr mPicturePort = nullptr;
  PicHandle mPicture = nullptr;
  CQDProcs mProcs = {};
  long mPictureLength = 0;
  LGWorld* mOffscreen = nullptr;
  CTabHandle mColorTable = nullptr;
  long mBufferedBytes = 0;
  bool mAlign = false;
  bool mOpen = false;
  unsigned long mStripWidth = 0;  // pixels of one strip of the picture
};
