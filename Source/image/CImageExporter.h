// Base of the writers that turn a transfer's rows into a file. One exporter exists at a
// time; the put-picture procedure of QuickDraw finds it through GetExporter.
#pragma once
#include <memory>

#include "Files.h"
#include "LFileStream.h"
#include "TWAIN/TWAIN.h"

class CImageExporter {
 public:
  CImageExporter();
  virtual ~CImageExporter();
  CImageExporter(const CImageExporter&) = delete;
  CImageExporter& operator=(const CImageExporter&) = delete;

  // Each answers 0 or throws the class library's exception.
  virtual OSErr Create(const FSSpec& file, const TW_IMAGEINFO& info, unsigned short pixelFlavor) = 0;
  virtual OSErr PutData(unsigned char* rows, unsigned long rowCount) = 0;
  virtual OSErr Terminate() = 0;
  virtual void PutPicSelf(char* data, short byteCount) = 0;

  static CImageExporter* GetExporter() { return sExporter; }

 protected:
  TW_IMAGEINFO mInfo = {};
  std::unique_ptr<LFileStream> mStream;

 private:
  static CImageExporter* sExporter;
};
