// What the tests of the multiple-document object share: an enabled session with its user
// interface, whose controller made the object, a way into the state a run would have set, and
// the files of the system root as paths.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "CCommonRoutine.h"
#include "CIop.h"
#include "CImage.h"
#include "CScanFlow.h"
#include "CMultiMode.h"
#include "StCurResAndSetLFResFile.h"
#include "TwainSession.h"

struct CMultiModeTestAccess {
  static void SetScanSize(CMultiMode& m, UInt32 w, UInt32 h) { m.mScanWidth = w, m.mScanHeight = h; }
  static void SetDocumentSize(CMultiMode& m, UInt32 w, UInt32 h) { m.mDocumentWidth = w, m.mDocumentHeight = h; }
  static void SetDeskewedReady(CMultiMode& m, bool ready) { m.mDeskewedReady = ready; }
  static void SetCropScan(CMultiMode& m, bool crop) { m.mCropScan = crop; }
  static void SetCurrent(CMultiMode& m, UInt32 n) { m.mCurrentNum = n; }
  static void SetPolygons(CMultiMode& m, unsigned n) {
    m.mPolygons.RemoveAllItemsAfter(0);
    for (unsigned i = 0; i < n; ++i) m.mPolygons.AddItem(SPoly{});
  }
  static const unsigned char* Pixels(const CMultiMode& m) { return m.mPixelBuffer; }
  static void SetPixels(CMultiMode& m, unsigned char* p) { m.mPixelBuffer = p; }
  static void SetScanResolution(CMultiMode& m, UInt32 x, UInt32 y) { m.mXScanResolution = x, m.mYScanResolution = y; }
  static short Scale75(CMultiMode& m, UInt32* dpi, UInt32* w, UInt32* h) { return m.DoScale75DPI(dpi, w, h); }
  static UInt32 ModeWord(const CMultiMode& m) { return m.mModeWord; }
  static UInt32 ScanWidth(const CMultiMode& m) { return m.mScanWidth; }
  static UInt32 ScanHeight(const CMultiMode& m) { return m.mScanHeight; }
  static short StadImage(CMultiMode& m, EColorMode& mode, UInt32& rowBytes) { return m.GetStadImage(mode, rowBytes); }
  static short StadGamma(CMultiMode& m, UInt16* type) { return m.GetStadGamma(type); }
  static short DocType(CMultiMode& m, UInt16* type) { return m.GetDocType(type); }
  static const unsigned short* StadTable(const CMultiMode& m) { return m.mStadGamma; }
  // The engine's document type (its upper nibble) of a 75-dpi page in the session's colour
  // mode, asked as the block way asks it; 0 when no image could be made.
  static UInt16 DocumentType(CMultiMode& m, UInt32 w, UInt32 h, unsigned char* pixels) {
    const Rect whole{0, 0, SInt16(h), SInt16(w)};
    std::unique_ptr<CImage> image(m.CreateNewImage(whole, 75, 0));
    if (!image || image->SetRawData(0, long(h), pixels) != noErr) return 0;
    SScanFlow row = *CScanFlow::GetScanFlow()->GetCurrent();
    return UInt16(m.GetDocumentType(image.get(), 1, 75, whole, &row) & 0xF000);
  }
};

class ModeSession : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    Bring(kTwainStateEnabled);
    ASSERT_NE(CIop::GetIop(), nullptr);
    mMode = CIop::GetIop()->GetMultiMode();
    ASSERT_NE(mMode, nullptr);
    mResources = std::make_unique<StCurResAndSetLFResFile>();  // as inside a triplet
  }
  void TearDown() override {
    mResources.reset();
    Session::TearDown();
  }
  CMultiMode& Mode() { return *mMode; }

  CMultiMode* mMode = nullptr;
  std::unique_ptr<StCurResAndSetLFResFile> mResources;
};

inline std::string DirPath(short v, SInt32 d) {
  char path[1024] = {};
  KoraPathOfDir(v, d, path, sizeof path);
  return path;
}

inline std::string TempFolderPath() {
  short v;
  SInt32 d;
  return kFindTempFolder(&v, &d) == noErr ? DirPath(v, d) : "";
}

inline std::string DriverFolder(bool localFirst) {
  short v;
  SInt32 d;
  return kFindPrefDriverFolder(&v, &d, localFirst) == noErr ? DirPath(v, d) : "";
}

inline bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

inline long FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Writes a file of the test's root; a file mirrored from the build's root is a link, which goes
// first so that nothing is written through it.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  ::unlink(path.c_str());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ItemText(short list, short index) {
  Str255 s;
  GetIndString(s, list, index);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}
