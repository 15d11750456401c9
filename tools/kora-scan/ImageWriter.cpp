#include "ImageWriter.h"

#include <cerrno>
#include <cstring>

#include "PngWriter.h"
#include "PnmWriter.h"
#include "TiffWriter.h"

std::unique_ptr<CImageWriter> CImageWriter::Make(EImageFormat format, bool deflate) {
  switch (format) {
    case EImageFormat::kPnm: return std::make_unique<CPnmWriter>();
    case EImageFormat::kTiff: return std::make_unique<CTiffWriter>(deflate);
    case EImageFormat::kPng: break;
  }
  return std::make_unique<CPngWriter>();
}

CImageWriter::~CImageWriter() {
  if (mFile) std::fclose(mFile);
}

bool CImageWriter::Create(const std::string& path) {
  mPath = path;
  mFile = std::fopen(path.c_str(), "wb");
  if (!mFile) return Fail(std::strerror(errno));
  return true;
}

void CImageWriter::Discard() {
  if (mFile) std::fclose(mFile);
  mFile = nullptr;
  if (!mPath.empty()) std::remove(mPath.c_str());
}

bool CImageWriter::Fail(const std::string& why) {
  if (mError.empty()) mError = "cannot write " + mPath + ": " + why;
  return false;
}

bool CImageWriter::Close() {
  std::FILE* file = mFile;
  mFile = nullptr;
  if (!file) return Fail("not open");
  const bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) return Fail(std::strerror(errno ? errno : EIO));
  return true;
}
