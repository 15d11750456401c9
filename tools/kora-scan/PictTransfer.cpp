/*
 * Both transfer calls go through DSM_Entry and are meant to leave a PICT file at pictPath.
 * TransferNative receives a handle and writes the file itself, while TransferFile passes the
 * source a folder and a name to write to. PictToImage then reads such a file back whole and turns
 * it into 8-bit RGB.
 */
#include "PictTransfer.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Files.h"
#include "MacMemory.h"
#include "PictReader.h"
#include "TWAIN/DSM.h"

namespace {

constexpr size_t kHeaderBytes = 512;

// The folder of a path, made absolute.
std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  // "a.pict" gives ".", "/a.pict" gives "/" and "/tmp/a.pict" gives "/tmp". When realpath fails
  // the unresolved folder is returned, and the directory lookup decides.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  char resolved[PATH_MAX];
  return realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
}

std::string Leaf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TW_UINT16 TransferNative(TW_IDENTITY* app, TW_IDENTITY* source, const std::string& pictPath, std::string& error) {
  TW_HANDLE picture = nullptr;
  TW_UINT16 rc = DSM_Entry(app, source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, reinterpret_cast<TW_MEMREF>(&picture));
  if (rc != TWRC_XFERDONE || !picture) return rc;
  Handle h = reinterpret_cast<Handle>(picture);
  std::ofstream out(pictPath, std::ios::binary);
  const std::vector<char> header(kHeaderBytes, 0);
  out.write(header.data(), std::streamsize(header.size()));
  out.write(*h, GetHandleSize(h));
  // The handle is released before the stream is tested, so the failure return does not leak it.
  DisposeHandle(h);
  if (!out) {
    error = "cannot be written";
    return TWRC_FAILURE;
  }
  return rc;
}

TW_UINT16 TransferFile(TW_IDENTITY* app, TW_IDENTITY* source, const std::string& pictPath, std::string& error) {
  const std::string leaf = Leaf(pictPath);
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  // The length must fit the single byte put in front of the name, hence at most 255.
  if (leaf.empty() || leaf.size() > 255 || KoraDirIDOfPath(Folder(pictPath).c_str(), &vRefNum, &dirID) != noErr) {
    error = "has no folder the source can name";
    return TWRC_FAILURE;
  }
  std::string name = std::string(1, char(leaf.size())) + leaf;  // a length-prefixed name
  TW_SETUPFILEXFER2 setup{};
  // setup only points into name, so name has to live until DSM_Entry returns.
  setup.FileName = &name[0];
  setup.FileNameType = 10;
  setup.Format = TWFF_PICT;
  setup.VRefNum = vRefNum;
  setup.parID = TW_UINT32(dirID);
  return DSM_Entry(app, source, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, reinterpret_cast<TW_MEMREF>(&setup));
}

bool PictToImage(const std::string& pictPath, SReceivedImage& image, std::string& error) {
  std::ifstream in(pictPath, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SPict pict = ReadPict(file);
  if (!pict.error.empty()) {
    error = "is no picture I can read: " + pict.error;
    return false;
  }
  image.width = uint32_t(pict.frame.Width());
  image.height = uint32_t(pict.frame.Height());
  image.channels = 3;
  image.bitsPerSample = 8;
  image.rowBytes = image.width * 3;
  image.zeroIsWhite = false;
  // The resolutions are 16.16 fixed point: 4718592 / 65536.0 is 72 dpi.
  image.xDpi = pict.hRes / 65536.0;
  image.yDpi = pict.vRes / 65536.0;
  image.pixels = std::move(pict.rgb);
  return true;
}
