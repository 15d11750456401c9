/*
 * Picks the writer for a format and carries its stream and pending output from creation to close.
 * Create lays a stdio stream over the descriptor from COutputFile, and fclose then ends both.
 * Close commits the output only after the stream has flushed and closed without error; Discard
 * abandons it.
 */
#include "ImageWriter.h"

#include <unistd.h>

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
  int fd = -1;
  std::string error;
  if (!mOutput.Open(path, fd, error)) {
    mError = error;
    return false;
  }
  mFile = fdopen(fd, "wb");
  if (!mFile) {
    const int err = errno;
    close(fd);
    mOutput.Abandon();
    return Fail(std::strerror(err));
  }
  return true;
}

void CImageWriter::Discard() {
  if (mFile) std::fclose(mFile);
  mFile = nullptr;
  mOutput.Abandon();
}

bool CImageWriter::Fail(const std::string& why) {
  if (mError.empty()) mError = "cannot write " + mPath + ": " + why;
  return false;
}

bool CImageWriter::Close() {
  std::FILE* file = mFile;
  mFile = nullptr;
  if (!file) return Fail("not open");
  // An earlier write error leaves only the stream's flag, so errno is cleared and EIO stands in
  // when fclose sets nothing.
  errno = 0;
  const bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) {
    mOutput.Abandon();
    return Fail(std::strerror(errno ? errno : EIO));
  }
  std::string error;
  if (mOutput.Commit(error)) return true;
  if (mError.empty()) mError = error;
  return false;
}
