// The document handed to the tone engine: read whole when its rows are already in the engine's
// form, row by row into rows aligned to 4 bytes otherwise, through the software degamma to 16
// bits when the scan flow asks for it; a cancel stops the preparation with the scanner's error.
#include <gtest/gtest.h>

#include <vector>

#include "CCapMgr.h"
#include "CParamDB.h"
#include "MacMemory.h"
#include "ModeSession.h"
#include "PhotoGlass.h"
#include "PrivateCaps.h"
#include "tpm.h"

struct CIopTestAccess {
  static bool IdleHalted() { return CIop::sIop && CIop::sIop->mIdleHalted; }
};

namespace {

class DocumentTone : public ModeSession {
 protected:
  // A document of width x height in the document file, its samples counting up from the first.
  std::vector<uint8_t> Document(bool colour, UInt32 width, UInt32 height) {
    std::vector<uint8_t> bytes(size_t(width) * (colour ? 3 : 1) * height);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 301);
    return Document(colour, width, height, bytes);
  }
  std::vector<uint8_t> Document(bool colour, UInt32 width, UInt32 height, const std::vector<uint8_t>& bytes) {
    CCapMgr::SetCapValue(kCapColorMode, colour ? kColorModeColor : kColorModeGray, -1);
    CCapMgr::SetCapValue(ICAP_PIXELTYPE, colour ? TWPT_RGB : TWPT_GRAY, -1);
    CMultiModeTestAccess::SetDocumentSize(Mode(), width, height);
    CMultiModeTestAccess::SetDeskewedReady(Mode(), true);
    EXPECT_EQ(Mode().MultiCreateFile(kMultiFileDocument, 1), 0);
    EXPECT_EQ(Mode().MultiWriteFile(kMultiFileDocument, uint32_t(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(Mode().MultiDeleteFile(kMultiFileDocument, 0), 0);
    return bytes;
  }
  void TearDown() override {
    KoraMemSetFailAfter(-1);
    tpm::sCheckCancelProc = nullptr;
    Mode().FreeBuffer();
    ModeSession::TearDown();
  }
};

// Colour setting 2 scans grey with no software step: 301 pixels make rows of 304 bytes, each
// the file's row followed by padding.
TEST_F(DocumentTone, AGreyDocumentOfOddWidthIsReadIntoRowsAlignedTo4Bytes) {
  CCapMgr::SetCapValue(kCapColorSetting, 2, -1);
  const std::vector<uint8_t> file = Document(false, 301, 5);
  EColorMode mode = kColorModeBW;
  UInt32 rowBytes = 0;
  ASSERT_EQ(CMultiModeTestAccess::StadImage(Mode(), mode, rowBytes), 0);
  EXPECT_EQ(mode, kColorModeGray);
  EXPECT_EQ(rowBytes, 304u);
  const unsigned char* pixels = CMultiModeTestAccess::Pixels(Mode());
  ASSERT_NE(pixels, nullptr);
  for (size_t y = 0; y < 5; ++y)
    EXPECT_EQ(std::vector<uint8_t>(pixels + y * 304, pixels + y * 304 + 301),
              std::vector<uint8_t>(file.begin() + long(y * 301), file.begin() + long((y + 1) * 301)))
        << "row " << y;
}

// Colour setting 0 degammas colour to 48 bits in software: 6 bytes a pixel, and with automatic
// tone on the tone table has three channels.
TEST_F(DocumentTone, AColourDocumentWithSoftwareDegammaGoesOverIn48BitsAndGetsThreeCurves) {
  CCapMgr::SetCapValue(kCapColorSetting, 0, -1);
  Document(true, 301, 40);
  EColorMode mode = kColorModeBW;
  UInt32 rowBytes = 0;
  ASSERT_EQ(CMultiModeTestAccess::StadImage(Mode(), mode, rowBytes), 0);
  EXPECT_EQ(mode, kColorModeColor48);
  EXPECT_EQ(rowBytes, 1808u) << "301 x 6 = 1806, aligned";

  Document(true, 301, 40);
  CCapMgr::SetCapValue(kCapStadProcessing, 1, -1);
  UInt16 type = 0xFFFF;
  EXPECT_EQ(CMultiModeTestAccess::StadGamma(Mode(), &type), 0);
  EXPECT_NE(type, 0xFFFF);
  EXPECT_NE(CMultiModeTestAccess::StadTable(Mode()), nullptr);
  EXPECT_EQ(CMultiModeTestAccess::Pixels(Mode()), nullptr) << "the prepared document freed";
}

TEST_F(DocumentTone, ACancelDuringThePreparationStopsItWithTheScannersError) {
  CCapMgr::SetCapValue(kCapColorSetting, 0, -1);
  Document(true, 301, 40);
  tpm::sCheckCancelProc = [](unsigned char* flag) { *flag = 1; };
  EColorMode mode = kColorModeBW;
  UInt32 rowBytes = 0;
  EXPECT_EQ(CMultiModeTestAccess::StadImage(Mode(), mode, rowBytes), -128);
}

// Memory runs out at each allocation in turn, from the first: while the document is being
// prepared that is no memory, shown; once the engine runs, its failure is no error: the type is
// 0, and a tone that cannot be made turns automatic tone off, so the transfer takes the
// database's second gamma. The idle timer runs again after every attempt.
TEST_F(DocumentTone, WhenMemoryRunsOutThePreparationFailsShownAndTheEngineFallsBack) {
  CCapMgr::SetCapValue(kCapColorSetting, 0, -1);
  const PhotoTruth photo = MakePhotoGlass(ShippedPhotoGlass(75)).photos[0];
  for (const bool tone : {false, true}) {
    SCOPED_TRACE(tone ? "tone" : "type");
    int shown = 0, engineFailures = 0;
    bool succeeded = false;
    for (long n = 0; n < 400 && !succeeded; ++n) {
      Document(true, photo.width, photo.height, photo.rgb);
      CCapMgr::SetCapValue(kCapStadProcessing, 1, -1);
      KoraAlertClearLog();
      UInt16 type = 0xFFFF;
      KoraMemSetFailAfter(n);
      const short err = tone ? CMultiModeTestAccess::StadGamma(Mode(), &type) : CMultiModeTestAccess::DocType(Mode(), &type);
      KoraMemSetFailAfter(-1);
      EXPECT_FALSE(CIopTestAccess::IdleHalted()) << "after allocation " << n;
      EXPECT_EQ(CMultiModeTestAccess::Pixels(Mode()), nullptr);
      if (err != 0) {
        EXPECT_EQ(err, -20013) << "allocation " << n;
        EXPECT_EQ(KoraAlertCount(), 1) << "allocation " << n;
        ++shown;
        continue;
      }
      EXPECT_EQ(KoraAlertCount(), 0);
      const bool failed = tone ? CCapMgr::GetCapValue(kCapStadProcessing, -1) == 0 : type == 0;
      if (!failed) {
        succeeded = true;
        break;
      }
      ++engineFailures;
      if (tone) {
        GammaInfo info{};
        ASSERT_EQ(Mode().MakeMultiGammaInfo(info, 0), 0);
        const SPDBHeader key{kPDBKindIdResolution, UInt16(CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1)), 2,
                             UInt8(CCapMgr::GetCapValue(ICAP_AUTOBRIGHT, -1) & 0xFF), kPDB2ndGamma8};
        EXPECT_EQ(info.stadGamma[0], static_cast<unsigned short*>(CParamDB::GetDB()->GetData(key)))
            << "the database's second gamma";
      }
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(shown, 0);
    EXPECT_GT(engineFailures, 0) << "the engine's own work memory";
  }
}

}  // namespace
