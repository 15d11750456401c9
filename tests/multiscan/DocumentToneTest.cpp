// The document handed to the tone engine: read whole when its rows are already in the engine's
// form, row by row into rows aligned to 4 bytes otherwise, through the software degamma to 16
// bits when the scan flow asks for it; a cancel stops the preparation with the scanner's error.
#include <gtest/gtest.h>

#include <vector>

#include "CCapMgr.h"
#include "ModeSession.h"
#include "PrivateCaps.h"
#include "tpm.h"

namespace {

class DocumentTone : public ModeSession {
 protected:
  // A document of width x height in the document file, its samples counting up from the first.
  std::vector<uint8_t> Document(bool colour, UInt32 width, UInt32 height) {
    CCapMgr::SetCapValue(kCapColorMode, colour ? kColorModeColor : kColorModeGray, -1);
    CCapMgr::SetCapValue(ICAP_PIXELTYPE, colour ? TWPT_RGB : TWPT_GRAY, -1);
    std::vector<uint8_t> bytes(size_t(width) * (colour ? 3 : 1) * height);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 301);
    CMultiModeTestAccess::SetDocumentSize(Mode(), width, height);
    CMultiModeTestAccess::SetDeskewedReady(Mode(), true);
    EXPECT_EQ(Mode().MultiCreateFile(kMultiFileDocument, 1), 0);
    EXPECT_EQ(Mode().MultiWriteFile(kMultiFileDocument, uint32_t(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(Mode().MultiDeleteFile(kMultiFileDocument, 0), 0);
    return bytes;
  }
  void TearDown() override {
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

}  // namespace
