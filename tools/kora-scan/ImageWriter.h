// Writers of the host's output files. The file is created first, before the source is
// enabled, so a path that cannot be written is found out before anything scans; the
// header follows once the source has described the image, then the rows one by one as the
// transfer hands them over, so the host holds no more than a row of the image. The rows go
// into a new file beside the output, which replaces the output only when the image is whole.
//
//   CImageWriter::Make   a writer of PNG, PNM or TIFF
//   Create, Begin, WriteRow, Finish   in that order; false with the reason in Error()
//   Discard              closes and removes the new file of a scan that failed; the output
//                        keeps what it held
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "ScanOptions.h"

struct SImageHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;       // 1 grey or line art, 3 RGB
  uint32_t bitsPerSample = 0;  // 1, 8 or 16
  bool zeroIsWhite = false;    // line art whose set bits are black
  double xDpi = 0, yDpi = 0;
  std::vector<uint8_t> profile;  // an ICC profile to embed, or none
  uint32_t RowBytes() const { return (width * channels * bitsPerSample + 7) / 8; }
};

class CImageWriter {
 public:
  static std::unique_ptr<CImageWriter> Make(EImageFormat format, bool deflate = false);
  virtual ~CImageWriter();

  bool Create(const std::string& path);
  // 16-bit samples of rows come in the machine's order.
  virtual bool Begin(const SImageHeader& header) = 0;
  virtual bool WriteRow(const uint8_t* row) = 0;
  virtual bool Finish() = 0;
  void Discard();
  const std::string& Error() const { return mError; }
  const std::string& Path() const { return mPath; }
  const SImageHeader& Header() const { return mHeader; }

 protected:
  bool Fail(const std::string& why);
  bool Close();  // the file's own close, whose failure is the writer's; then the output is replaced
  std::FILE* mFile = nullptr;
  COutputFile mOutput;
  std::string mPath;  // the output, as the user named it
  std::string mError;
  SImageHeader mHeader;
};
