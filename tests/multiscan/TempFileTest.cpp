// The temporary image files of a run and its progress, on the session's own multiple-document
// object, through the File Manager stand-in and the controller's progress services.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "CCapMgr.h"
#include "CScanner.h"
#include "LWindow.h"
#include "ModeSession.h"
#include "PrivateCaps.h"

namespace {

// One image is 70 bytes in seven rows of ten, small enough to compare whole and with an odd row
// count, so blocks of three leave a short last one.
constexpr UInt32 kWidth = 10, kHeight = 7;  // grey 8: ten bytes a row

// Byte b of row r is 16r + b + 1: row 0 holds 1 to 10, row 6 holds 97 to 106. No two bytes of an
// image are equal and none is 0, so a shifted, repeated or unread row shows up in a comparison.
std::vector<uint8_t> Rows(unsigned count, unsigned first = 0) {
  std::vector<uint8_t> v;
  for (unsigned r = first; r < first + count; ++r)
    for (unsigned b = 0; b < kWidth; ++b) v.push_back(uint8_t(r * 16 + b + 1));
  return v;
}

// Gives each test a grey session whose scan and document are both 10 x 7 pixels, so a file of
// either kind should hold exactly Rows(kHeight).
class TempFiles : public ModeSession {
 protected:
  void SetUp() override {
    ModeSession::SetUp();
    // Grey makes a row as many bytes as it has pixels; the byte counts in these tests rest on
    // that.
    CCapMgr::SetCapValue(kCapColorMode, kColorModeGray, -1);
    CMultiModeTestAccess::SetScanSize(Mode(), kWidth, kHeight);
    CMultiModeTestAccess::SetDocumentSize(Mode(), kWidth, kHeight);
  }
  void TearDown() override {
    // Lifts the limit here too, since a failed ASSERT leaves a test before its own reset and the
    // next test would meet a full disk.
    KoraFilesSetDiskSpace(-1);
    ModeSession::TearDown();
  }
  // The path is built from the temporary folder and the looked-up name, apart from what the mode
  // reports.
  std::string GlassPath() { return TempFolderPath() + "/" + ItemText(16062, 7); }
  std::string DocumentPath() { return TempFolderPath() + "/" + ItemText(16062, 6); }
  // Writes rows of the pattern into a created file, from its start.
  void WriteRows(int32_t type, unsigned count, unsigned first = 0) {
    // The ASSERT below ends only this helper, not the calling test, which goes on after a failed
    // write.
    std::vector<uint8_t> rows = Rows(count, first);
    ASSERT_EQ(Mode().MultiWriteFile(type, uint32_t(rows.size()), rows.data()), noErr);
  }
};

TEST_F(TempFiles, TheGlassIsAppendedInBlocksAndReadBackWholeThenDeleted) {
  // With an empty name GlassPath() would be the folder itself, and the existence check below would
  // pass without a file.
  ASSERT_NE(ItemText(16062, 7), "");
  ASSERT_EQ(Mode().MultiCreateFile(kMultiFileGlass, 1), noErr);
  EXPECT_TRUE(FileExists(GlassPath()));
  WriteRows(kMultiFileGlass, 3, 0);
  WriteRows(kMultiFileGlass, 3, 3);
  WriteRows(kMultiFileGlass, 1, 6);
  // Three, three and one rows must leave the position at 70: each write goes on where the one
  // before ended.
  int32_t at = 0;
  EXPECT_EQ(Mode().MultiGetFPos(kMultiFileGlass, &at), noErr);
  EXPECT_EQ(at, int32_t(kWidth * kHeight));
  // Counted while the glass is still open, so closing it must give one less.
  const long open = KoraFilesOpenCount();
  ASSERT_EQ(Mode().MultiDeleteFile(kMultiFileGlass, 0), noErr);  // closed, kept
  EXPECT_EQ(KoraFilesOpenCount(), open - 1);
  EXPECT_EQ(FileSize(GlassPath()), long(kWidth * kHeight));

  ASSERT_EQ(Mode().GetFileImage(kMultiFileGlass), noErr);
  ASSERT_NE(CMultiModeTestAccess::Pixels(Mode()), nullptr);
  const std::vector<uint8_t> want = Rows(kHeight);
  EXPECT_EQ(std::vector<uint8_t>(CMultiModeTestAccess::Pixels(Mode()), CMultiModeTestAccess::Pixels(Mode()) + want.size()),
            want);
  EXPECT_EQ(KoraFilesOpenCount(), open - 1);  // the reader closes it again

  // The transfer reads the glass in blocks until the deskewed document is ready.
  ASSERT_EQ(Mode().OpenFileImage(), noErr);
  std::vector<uint8_t> block(2 * kWidth);
  ASSERT_EQ(Mode().ReadFileImage(2, kWidth, block.data()), noErr);
  EXPECT_EQ(block, Rows(2));
  ASSERT_EQ(Mode().DeleteFileImage(1), noErr);
  EXPECT_FALSE(FileExists(GlassPath()));
  // After the deletion the kind has no open file, so a read answers -1 as for one never created.
  EXPECT_EQ(Mode().MultiReadFile(kMultiFileGlass, 1, kWidth, block.data()), -1);
}

TEST_F(TempFiles, AFileNeverCreatedOpensNothingAndEveryCallOnItAnswersMinusOne) {
  const long open = KoraFilesOpenCount();
  // With 0 as second argument a missing file is not created, yet the call answers noErr; only the
  // open count and the missing path show that nothing happened.
  EXPECT_EQ(Mode().MultiCreateFile(kMultiFileDocument, 0), noErr);
  EXPECT_EQ(KoraFilesOpenCount(), open);
  EXPECT_FALSE(FileExists(DocumentPath()));
  uint8_t buf[kWidth] = {};
  int32_t at = 0;
  EXPECT_EQ(Mode().MultiReadFile(kMultiFileDocument, 1, kWidth, buf), -1);
  EXPECT_EQ(Mode().MultiWriteFile(kMultiFileDocument, kWidth, buf), -1);
  EXPECT_EQ(Mode().MultiSetFPos(kMultiFileDocument, 0, fsFromStart), -1);
  EXPECT_EQ(Mode().MultiGetFPos(kMultiFileDocument, &at), -1);
  EXPECT_EQ(Mode().GetFileImage(kMultiFileDocument), -1);
  EXPECT_EQ(CMultiModeTestAccess::Pixels(Mode()), nullptr);

  // A kind the table has no row for names no file; the temporary folder stays.
  EXPECT_EQ(Mode().GetFileParam(7)->type, kMultiFileEnd);
  EXPECT_EQ(Mode().MultiCreateFile(7, 1), paramErr);
  EXPECT_EQ(Mode().MultiDeleteFile(7, 1), paramErr);
  EXPECT_TRUE(FileExists(TempFolderPath()));
}

TEST_F(TempFiles, TheSecondDocumentsFileReplacesTheFirstOnes) {
  ASSERT_EQ(Mode().MultiCreateFile(kMultiFileDocument, 1), noErr);
  WriteRows(kMultiFileDocument, kHeight);
  ASSERT_EQ(Mode().MultiDeleteFile(kMultiFileDocument, 0), noErr);
  // This flag decides which file OpenFileImage takes; without it the transfer would read the
  // glass.
  CMultiModeTestAccess::SetDeskewedReady(Mode(), true);
  // A second name keeps the first document's file alive once the mode has deleted it.
  const std::string first = DocumentPath() + " first";
  ASSERT_EQ(::link(DocumentPath().c_str(), first.c_str()), 0);

  ASSERT_EQ(Mode().MultiCreateFile(kMultiFileDocument, 1), noErr);
  EXPECT_EQ(FileSize(DocumentPath()), 0);
  // Both names share one file: emptying it in place would make this size 0 as well, while deleting
  // the name leaves the 70 bytes under the link.
  EXPECT_EQ(FileSize(first), long(kWidth * kHeight));  // deleted, not emptied
  // Rows 5 and 6 differ from the first document's opening rows, so old content cannot pass for the
  // new in the read below.
  WriteRows(kMultiFileDocument, 2, 5);
  ASSERT_EQ(Mode().MultiDeleteFile(kMultiFileDocument, 0), noErr);
  EXPECT_EQ(FileSize(DocumentPath()), long(2 * kWidth));
  // With the document ready the transfer reads its file, not the glass.
  ASSERT_EQ(Mode().OpenFileImage(), noErr);
  std::vector<uint8_t> block(2 * kWidth);
  ASSERT_EQ(Mode().ReadFileImage(2, kWidth, block.data()), noErr);
  EXPECT_EQ(block, Rows(2, 5));
  EXPECT_EQ(Mode().DeleteFileImage(1), noErr);
  EXPECT_FALSE(FileExists(DocumentPath()));
}

TEST_F(TempFiles, AFileLeftByAnEarlierRunAndAnOpenOneAreTaken) {
  // The 500 bytes are more than the 70 of an image, so without emptying, a tail of them would
  // remain behind the new rows.
  WriteFile(GlassPath(), std::string(500, 'x'));  // FSpCreate answers -48
  ASSERT_EQ(Mode().MultiCreateFile(kMultiFileGlass, 1), noErr);
  EXPECT_EQ(FileSize(GlassPath()), 0);  // nothing of it passes for the new image
  WriteRows(kMultiFileGlass, 2);
  const long open = KoraFilesOpenCount();
  // Taking the open file again opens no second one and moves the position from 20 back to 0, so
  // the read below starts at row 0.
  ASSERT_EQ(Mode().MultiCreateFile(kMultiFileGlass, 0), noErr);  // FSpOpenDF answers -49
  EXPECT_EQ(KoraFilesOpenCount(), open);
  int32_t at = -1;
  EXPECT_EQ(Mode().MultiGetFPos(kMultiFileGlass, &at), noErr);
  EXPECT_EQ(at, 0);
  std::vector<uint8_t> block(2 * kWidth);
  ASSERT_EQ(Mode().MultiReadFile(kMultiFileGlass, 2, kWidth, block.data()), noErr);
  EXPECT_EQ(block, Rows(2));
}

TEST_F(TempFiles, AFullDiskAndAShortFileGiveTheirErrorsAndNoImage) {
  ASSERT_EQ(Mode().MultiCreateFile(kMultiFileGlass, 1), noErr);
  WriteRows(kMultiFileGlass, kHeight - 1);
  // Room for half a row: the ten-byte write fails, but its first five bytes stay, which makes the
  // file 65 bytes long.
  KoraFilesSetDiskSpace(5);
  std::vector<uint8_t> last = Rows(1, kHeight - 1);
  EXPECT_EQ(Mode().MultiWriteFile(kMultiFileGlass, uint32_t(last.size()), last.data()), dskFulErr);
  KoraFilesSetDiskSpace(-1);
  ASSERT_EQ(Mode().MultiDeleteFile(kMultiFileGlass, 0), noErr);

  // Six and a half rows of seven: the reader fails as the read does.
  ASSERT_EQ(Mode().GetFileImage(kMultiFileGlass), eofErr);
  EXPECT_EQ(CMultiModeTestAccess::Pixels(Mode()), nullptr);
}

TEST_F(TempFiles, AnImageTooLargeForMemoryIsRefusedBeforeTheFileIsOpened) {
  // The grey image comes to (2^32 - 1) squared bytes. Cut to 32 bits that product is 1, which
  // would pass as a tiny allocation, so the size has to be worked out in 64 bits.
  CMultiModeTestAccess::SetScanSize(Mode(), 0xFFFFFFFFu, 0xFFFFFFFFu);  // 2^64 bytes, never 0
  ASSERT_EQ(Mode().MultiCreateFile(kMultiFileGlass, 1), noErr);
  ASSERT_EQ(Mode().MultiDeleteFile(kMultiFileGlass, 0), noErr);
  const long open = KoraFilesOpenCount();
  EXPECT_EQ(Mode().GetFileImage(kMultiFileGlass), kErrNoImageMemory);
  EXPECT_EQ(KoraFilesOpenCount(), open);
}

TEST_F(TempFiles, RowBytesFollowTheScanColourMode) {
  // Nine black-and-white pixels need two bytes, as bits round up to whole bytes. The last case,
  // three times 0xFFFFFFFF, needs 34 bits and would lose its top in a 32-bit result.
  struct Case {
    EColorMode mode;
    uint32_t width;
    uint64_t rowBytes;
  } cases[] = {{kColorModeBW, 9, 2},       {kColorModeGray, 9, 9},     {kColorModeGray16, 9, 18},
               {kColorModeColor, 9, 27},   {kColorModeColor48, 9, 54}, {kColorModeColor, 0xFFFFFFFFu, 0x2FFFFFFFDull}};
  for (const Case& c : cases) EXPECT_EQ(CMultiMode::RowBytesOf(c.mode, c.width), c.rowBytes) << c.mode;
  CCapMgr::SetCapValue(kCapColorMode, kColorModeColor, -1);
  EXPECT_EQ(Mode().GetScanColorMode(), kColorModeColor);
  CCapMgr::SetCapValue(kCapColorMode, kColorModeGray, -1);
  EXPECT_EQ(Mode().GetScanColorMode(), kColorModeGray);
}

// ---- progress

std::vector<std::pair<unsigned long, unsigned long>> sReports;
void RecordProgress(unsigned long done, unsigned long total) { sReports.emplace_back(done, total); }

class Progress : public ModeSession {
 protected:
  void TearDown() override {
    // The hook is global and would go on recording into sReports in later tests.
    tpm::sProgressProc = nullptr;
    ModeSession::TearDown();
  }
};

TEST_F(Progress, ThePercentOfAStepIsShownAsTheStartOfTheControllersProgress) {
  CCapMgr::SetCapValue(CAP_INDICATORS, 0, -1);  // the host shows the progress
  tpm::sProgressProc = RecordProgress;
  // The share done is laid over start to end: 30 of 60 between 40 and 60 is 40 + 20 / 2 = 50. With
  // -1 for both, half done shows 25, as on a range of 0 to 50. A total of 0 shows the start
  // instead of dividing. Neighbouring cases show different values, because a repeated one would
  // not be reported.
  struct Case {
    uint32_t done, total;
    int32_t start, end;
    unsigned long shown;
  } cases[] = {{30, 60, 40, 60, 50}, {30, 60, -1, -1, 25}, {5, 0, 40, 60, 40}, {60, 60, 50, 100, 100}, {7, 0, -1, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    sReports.clear();
    Mode().MultiSetProgress(c.done, c.total, c.start, c.end);
    ASSERT_EQ(sReports.size(), 1u);
    EXPECT_EQ(sReports.back(), std::make_pair(c.shown, 100ul));
    EXPECT_EQ(CIop::GetIop()->GetScanner()->GetStartPercentVal(), c.shown);
  }
  sReports.clear();
  Mode().MultiSetProgress(0, 10, -1, -1);  // 0 again: shown once only
  // 1 of 100 on the range without bounds is half a percent, which still shows as 0 and so is not
  // reported either.
  Mode().MultiSetProgress(1, 100, -1, -1);
  EXPECT_TRUE(sReports.empty());
}

TEST_F(Progress, TheRunTurnsTheDriversProgressOnAndGivesTheHostsChoiceBack) {
  for (unsigned long hosts : {0ul, 1ul}) {
    SCOPED_TRACE(hosts);
    CCapMgr::SetCapValue(CAP_INDICATORS, hosts, -1);
    Mode().MultiCreateProgress();
    EXPECT_EQ(CCapMgr::GetCapValue(CAP_INDICATORS, -1), 1ul);
    // If the second call saved the setting again, it would save the forced 1, and a host that
    // chose 0 would get 1 back.
    Mode().MultiCreateProgress();  // forced once: the host's choice is kept
    Mode().MultiCloseProgress();
    EXPECT_EQ(CCapMgr::GetCapValue(CAP_INDICATORS, -1), hosts);
    Mode().MultiCloseProgress();
    EXPECT_EQ(CCapMgr::GetCapValue(CAP_INDICATORS, -1), hosts);
  }
}

// A Str255 holds its length in byte 0 and its characters from byte 1, with no terminator to rely
// on.
std::string Descriptor(LPane* pane) {
  Str255 s;
  pane->GetDescriptor(s);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST_F(Progress, TheProgressWindowOfARunTellsWhatIsBeingDone) {
  // The text depends on the mode bits and the crop flag together: kMultiCorrect counts documents
  // in one case and crops in another. The numbers come from the three polygons and the current
  // index 2 set below.
  struct Case {
    const char* name;
    UInt32 bits;
    bool crop;
    const char* text;
  } cases[] = {
      {"the glass", kMultiPreScan, false, "Scanning the glass"},
      {"the crops", kMultiCropScan, true, "Scanning the glass"},
      {"a document", kMultiPreScan | kMultiCorrect, false, "3 documents found: document 2 of 3"},
      {"a crop", kMultiCorrect, true, "Crop 2 of 3"},
  };
  CMultiModeTestAccess::SetPolygons(Mode(), 3);
  CMultiModeTestAccess::SetCurrent(Mode(), 2);
  LWindow* window = LWindow::CreateWindow(kMultiProgressWindowID, CIop::GetIop());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->FindPaneByID(FOUR_CHAR("Prog")), nullptr);
  ASSERT_NE(window->FindPaneByID(FOUR_CHAR("Perc")), nullptr);
  LPane* text = window->FindPaneByID(FOUR_CHAR("MuTx"));
  ASSERT_NE(text, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the bits of the case before, which would otherwise add to this one's and choose
    // another text.
    Mode().AllResetMultiMode();
    Mode().SetMultiMode(c.bits, true);
    CMultiModeTestAccess::SetCropScan(Mode(), c.crop);
    Str255 got;
    Mode().GetProgressText(got);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got + 1), got[0]), c.text);
    // The first two cases have the same text, so the descriptor alone could not show that the
    // second call did anything; the refresh count must rise as well.
    const long refreshes = text->GetRefreshCount();
    Mode().InitializeProgressWindow();
    EXPECT_EQ(Descriptor(text), c.text);
    EXPECT_GT(text->GetRefreshCount(), refreshes);
  }
  window->DoClose();
}

}  // namespace
