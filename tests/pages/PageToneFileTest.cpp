// The tone page's files: saving and loading through the scripted file dialogs, what the open
// dialog offers, and the messages of failed saves and refused files.
#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <deque>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CPageTone.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Folders.h"
#include "FrameworkResources.h"
#include "PrivateCaps.h"
#include "TonePageSupport.h"
#include "UException.h"
#include "UITestSupport.h"
#include "sCapDesc.h"

namespace {

// The answers the user gives, one a dialog, in order.
std::deque<KoraNavAnswer> gAnswers;
// Registered as the dialog responder in SetUp. Each dialog takes one answer off the front, so
// answers must be queued in the order the dialogs will open. With nothing queued the answer record
// is left as it came.
void Answer(const KoraNavRecord*, KoraNavAnswer* answer, void*) {
  if (gAnswers.empty()) return;
  *answer = gAnswers.front();
  gAnswers.pop_front();
}
// Zeroing the answer leaves cancel false, so a queued path counts as a choice. A path longer than
// the answer's array is cut to fit, not written past its end.
void Will(const std::string& path, short popup = 0) {
  KoraNavAnswer a = {};
  std::snprintf(a.path, sizeof a.path, "%s", path.c_str());
  a.popupItem = popup;
  gAnswers.push_back(a);
}
void WillCancel() {
  KoraNavAnswer a = {};
  a.cancel = true;
  gAnswers.push_back(a);
}

// A Str255 keeps its length in byte 0 and its characters from byte 1, with no ending zero, so the
// std::string is built from both.
std::string Text(short list, short item) {
  Str255 s;
  GetIndString(s, list, item);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The name comparison covers the length byte and as many characters as it counts. Names of
// different length already differ in the first byte, and whatever lies behind the name in the
// array has no say.
bool SameSpec(const FSSpec& a, const FSSpec& b) {
  return a.vRefNum == b.vRefNum && a.parID == b.parID && std::memcmp(a.name, b.name, size_t(a.name[0]) + 1) == 0;
}

// Opens layout 1320 with its tone page and plays the user through queued dialog answers; the tests
// then read the dialog log, the alert log and the files on the desktop folder. The answer queue is
// a global and the responder and disk limit are set through free functions, so SetUp and TearDown
// put them back for each test.
class ToneFilePage : public PageTestFixture {
 protected:
  void SetUp() override {
    PageTestFixture::SetUp();
    Open(1320);
    mPage = Find<CPageTone>(FOUR_CHAR("PgTn"));
    ASSERT_NE(mPage, nullptr);
    mDesktop = KoraDesktopFolder();
    ASSERT_FALSE(mDesktop.empty());
    // A test that stopped early can leave answers in the global queue; the next test's first
    // dialog would take them.
    gAnswers.clear();
    KoraNavClearLog();
    KoraNavSetResponder(Answer, nullptr);
    KoraAlertClearLog();
  }
  void TearDown() override {
    KoraNavSetResponder(nullptr, nullptr);
    // Puts back the value the full-disk test also ends with, so a save that throws there does not
    // leave its 100-byte limit to later tests.
    KoraFilesSetDiskSpace(-1);
    PageTestFixture::TearDown();
  }

  // Changes the capability without telling the page. In these tests modes 0 and 1 go with the gray
  // kind and its .adg files, 3 and 4 with the colour kind and .adc.
  static void SetColorMode(uint32_t mode) { CCapMgr::SetCapValue(kCapColorMode, mode, -1); }
  // The index counts from 0 since the log was last cleared, saves and loads together. A missing
  // record fails the test but still returns a zeroed one, so the checks after it can run.
  static KoraNavRecord Dialog(long index) {
    KoraNavRecord r = {};
    EXPECT_TRUE(KoraNavGet(index, &r));
    return r;
  }
  // The codes of the alerts shown, by their message texts.
  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    KoraAlertRecord r;
    for (long i = 0; KoraAlertGet(i, &r); ++i) texts.push_back(r.message);
    return texts;
  }
  // A refused record was read: its message says why it was not applied.
  static std::string Message(short code) {
    // Any code but -20018 gets the read or write text; the tests pass -20019 for it.
    return code == -20018 ? "The tone file was not applied: it is for another colour mode, of another version, or "
                            "holds values out of range."
                          : "The file could not be read or written.";
  }

  // A file that cannot be opened gives an empty vector, which is why callers check the size before
  // they compare contents.
  std::vector<uint8_t> Data(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // Leaving out names that begin with a dot also drops the directory's own "." and ".." entries.
  // The set makes the result independent of the order readdir gives.
  std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }
  // A file of the given type holding the bytes of one of the hand-made tone files.
  std::string Install(const std::string& hexName, const std::string& as, OSType type) {
    std::ifstream in(KoraTestRoot::SourceDir() + "/tests/pages/data/" + hexName);
    EXPECT_TRUE(in.good()) << hexName;
    std::vector<uint8_t> bytes;
    // Blank lines and lines starting with '#' are skipped; the rest are hexadecimal numbers parted
    // by spaces, so "00 ff" adds the bytes 0 and 255. Reading a line stops at the first word that
    // is not hexadecimal.
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream hex(line);
      for (unsigned v; hex >> std::hex >> v;) bytes.push_back(uint8_t(v));
    }
    return Put(as, type, bytes);
  }
  std::string Put(const std::string& name, OSType type, const std::vector<uint8_t>& bytes = {}) {
    const std::string path = mDesktop + "/" + name;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before its type is set below. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    FSSpec spec;
    EXPECT_EQ(KoraSpecOfPath(path.c_str(), &spec), noErr);
    FInfo info = {};
    info.fdType = type;
    info.fdCreator = FOUR_CHAR("????");
    EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
    return path;
  }
  SToneInfo Current() {
    SToneInfo r;
    mPage->GetToneInfo(r);
    return r;
  }
  // A record as the page hands it out once applied: with the mode of the panel it shows, which
  // a record does not switch, and each reciprocal gamma made anew from the gamma, to two
  // decimals.
  SToneInfo Shown(SToneInfo r) const {
    r.toneMode = mPage->GetToneMode();
    for (int c = 0; c < kToneChannels; ++c) {
      // Worked through for 2.2: 100 / 2.2 is 45.45, adding 0.5 and rounding down gives 45, hence
      // 0.45. For 1.8 it is 55.56, hence 0.56.
      const double gamma = r.gamma[c];
      r.reciprocalGamma[c] = std::floor(100 / gamma + 0.5) / 100;
    }
    return r;
  }
  // Comparing raw bytes covers the whole record, also the points beyond a channel's count, which a
  // comparison field by field could pass over.
  static std::vector<uint8_t> Bytes(const SToneInfo& r) {
    auto b = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(b, b + sizeof r);
  }

  KoraTestRoot mRoot{false};
  CPageTone* mPage = nullptr;
  std::string mDesktop;
};

// Runs once for each kind of file. Two saves to the same path show both starting places of the
// dialog: the first has no last file to go by, the second opens on the file the first one wrote.
TEST_F(ToneFilePage, ASaveWritesTheBigEndianFileOfItsKindOpeningOnTheDesktopThenOnTheLastFile) {
  struct Case {
    uint32_t mode;
    const char* name;
    OSType kind;
    short icon;
    const char* suffix;
    const char* format;
  };
  const Case cases[] = {{4, "mine.adc", kToneKindColor, 18001, ".adc", "Color Tone Settings"},
                        {1, "mine.adg", kToneKindGray, 18002, ".adg", "Gray Tone Settings"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetColorMode(k.mode);
    // With the log emptied for each case, Dialog(0) and Dialog(1) below are this case's two saves.
    KoraNavClearLog();
    // Forgets the file of the case before; otherwise the gray case's first dialog would open on
    // mine.adc and not on the desktop.
    mPage->SetLastAccSpec(FSSpec{});
    SToneInfo r;
    UToneInfo::Default(r, k.mode);
    r.brightness[2] = 77;
    ASSERT_TRUE(mPage->SetToneInfo(r, 0, 1));
    const std::string path = mDesktop + "/" + k.name;
    Will(path);
    Will(path);
    mPage->OnToneSaveButton();
    mPage->OnToneSaveButton();

    const KoraNavRecord first = Dialog(0), second = Dialog(1);
    EXPECT_EQ(first.kind, kKoraNavSave);
    EXPECT_STREQ(first.title, "Save Tone Settings");
    // The suggested name is item 1 of string list 16062 with the kind's suffix. The next check
    // pins the wording itself, so a changed resource is noticed too.
    EXPECT_EQ(std::string(first.savedFileName), Text(16062, 1) + k.suffix);
    EXPECT_STREQ(first.savedFileName, (std::string("Tone Settings") + k.suffix).c_str());
    EXPECT_EQ(first.fileType, FOUR_CHAR("????"));
    EXPECT_EQ(first.fileCreator, FOUR_CHAR("****"));
    EXPECT_EQ(first.flags & (kNavAllowStationery | kNavSelectDefaultLocation), 0u);
    ASSERT_EQ(first.popupCount, 1);
    EXPECT_STREQ(first.popupItems[0], k.format);
    EXPECT_TRUE(first.hasDefaultLocation);
    EXPECT_EQ(std::string(first.defaultLocation), mDesktop);
    EXPECT_EQ(std::string(second.defaultLocation), path);

    // Offset 12 holds brightness 128, 128, 77, 128 of the default with one change.
    const std::vector<uint8_t> data = Data(path);
    ASSERT_EQ(data.size(), 412u);
    // The file starts with the kind, highest byte first, then the version 7 as a four-byte
    // big-endian number. The shifts build the expected bytes without regard to the byte order of
    // the machine running the test.
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 8),
              (std::vector<uint8_t>{uint8_t(k.kind >> 24), uint8_t(k.kind >> 16), uint8_t(k.kind >> 8), uint8_t(k.kind),
                                    0, 0, 0, 7}));
    // Each channel takes four bytes, so channel 2 stands at 12 + 2 * 4 = 20. Its 77 has to be in
    // the last of them; a little-endian file would hold 77, 0, 0, 0.
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 12 + 8, data.begin() + 12 + 12), (std::vector<uint8_t>{0, 0, 0, 77}));
    FSSpec spec;
    ASSERT_EQ(KoraSpecOfPath(path.c_str(), &spec), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, k.kind);
    EXPECT_EQ(info.fdCreator, FOUR_CHAR("????"));
    EXPECT_TRUE(info.fdFlags & kHasCustomIcon);
    // An icl8 icon is 32 by 32 pixels of one byte each, 1024 bytes.
    uint8_t icon[1024];
    ASSERT_TRUE(GetResource(spec, FOUR_CHAR("icl8"), kCustomIconResID, icon, sizeof icon));
    // This is the Resource Manager's call, which finds the icon by its ID in the open resource
    // files, whereas the call above reads the icon out of the saved file.
    Handle family = ::GetResource(FOUR_CHAR("icl8"), k.icon);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(std::memcmp(icon, *family, sizeof icon), 0);
    EXPECT_TRUE(SameSpec(mPage->GetLastAccSpec(), spec));
  }
  // Counted after both cases, so none of the four dialogs may leave a reply record undisposed.
  EXPECT_EQ(KoraNavLiveReplies(), 0);
  EXPECT_TRUE(Alerts().empty());
}

// Saves an edited record, puts the default in its place and loads the file again, so the record
// can come back by way of the file alone. The expected record goes through Shown, because a load
// keeps the panel the page is showing.
TEST_F(ToneFilePage, ALoadGivesBackTheSavedRecordAndOpensOnTheLastFile) {
  SetColorMode(3);
  SToneInfo saved;
  UToneInfo::Default(saved, 3);
  saved.toneMode = kToneModePoints;
  saved.whitePoint[3] = 200;
  // Point 0 stays as Default made it; with the two set below the channel has three points,
  // matching this count.
  saved.pointCount[1] = 3;
  saved.points[1][1] = SToneInfoPoint{180, 90};
  saved.points[1][2] = SToneInfoPoint{255, 255};
  ASSERT_TRUE(mPage->SetToneInfo(saved, 0, 1));
  const std::string path = mDesktop + "/kept.adc";
  Will(path);
  mPage->OnToneSaveButton();

  // Without this change in between, a load that did nothing would pass the comparison.
  SToneInfo other;
  UToneInfo::Default(other, 3);
  ASSERT_TRUE(mPage->SetToneInfo(other, 0, 1));
  Will(path);
  mPage->OnToneLoadButton();
  EXPECT_EQ(Bytes(Current()), Bytes(Shown(saved)));

  // Record 0 is the save above, record 1 the load.
  const KoraNavRecord open = Dialog(1);
  EXPECT_EQ(open.kind, kKoraNavOpen);
  EXPECT_STREQ(open.title, "Load Tone Settings");
  EXPECT_EQ(open.flags & (kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles | kNavSelectDefaultLocation),
            0u);
  EXPECT_TRUE(open.hasFilter);
  EXPECT_EQ(std::string(open.defaultLocation), path);
  ASSERT_EQ(open.popupCount, 1);
  EXPECT_STREQ(open.popupItems[0], "Color Tone Settings");
  EXPECT_TRUE(Alerts().empty());

  // A cancelled dialog changes nothing.
  ASSERT_TRUE(mPage->SetToneInfo(other, 0, 1));
  WillCancel();
  mPage->OnToneLoadButton();
  EXPECT_EQ(Bytes(Current()), Bytes(Shown(other)));
  EXPECT_EQ(KoraNavLiveReplies(), 0);
}

TEST_F(ToneFilePage, TheOpenDialogOffersFoldersFilesOfTheKindAndNamesWithTheExtension) {
  SetColorMode(3);
  // Each name tries one rule: "notes" has the type without the extension, "x.adc" the extension
  // without the type. "x.ADC" differs in case alone, "y.adg" and "grey" are of the other kind,
  // "adc" has no dot, and "z.adc.txt" does not end in the extension.
  Put("notes", kToneKindColor);
  Put("x.adc", FOUR_CHAR("TEXT"));
  Put("x.ADC", FOUR_CHAR("TEXT"));
  Put("y.adg", FOUR_CHAR("TEXT"));
  Put("grey", kToneKindGray);
  Put("adc", FOUR_CHAR("TEXT"));
  Put("z.adc.txt", FOUR_CHAR("TEXT"));
  FSSpec folder;
  SInt32 dirID;
  // The folder does not exist yet; the spec says where FSpDirCreate is to make it.
  KoraSpecOfPath((mDesktop + "/Tones").c_str(), &folder);
  ASSERT_EQ(FSpDirCreate(&folder, smSystemScript, &dirID), noErr);
  WillCancel();
  mPage->OnToneLoadButton();
  // Type or extension is enough, and the extension is matched by case, so "x.ADC" is missing. The
  // folder is offered whatever its name.
  EXPECT_STREQ(Dialog(0).offered, "Tones/\nnotes\nx.adc\n");

  // The same files under a gray mode: "grey" now passes by its type and "y.adg" by its extension,
  // while both colour files drop out.
  SetColorMode(0);
  WillCancel();
  mPage->OnToneLoadButton();
  EXPECT_STREQ(Dialog(1).offered, "Tones/\ngrey\ny.adg\n");

  // Only the browser list, favourites and recent items are filtered.
  FSSpec spec;
  KoraSpecOfPath((mDesktop + "/x.ADC").c_str(), &spec);
  AEDesc item;
  AECreateDesc(typeFSS, &spec, sizeof spec, &item);
  NavFileOrFolderInfo info = {};
  // Type TEXT and the extension in capitals make this a file that neither rule lets through, so a
  // true result below can come from the filter mode alone.
  info.fileAndFolder.fileInfo.finderInfo.fdType = FOUR_CHAR("TEXT");
  for (short mode : {0, 1, 2}) EXPECT_FALSE(CPageTone::ToneFileFilter(&item, &info, nullptr, mode)) << mode;
  // Modes 3 and 4 are Navigation Services' shortcut volumes and location menu, which let the same
  // file pass.
  for (short mode : {3, 4}) EXPECT_TRUE(CPageTone::ToneFileFilter(&item, &info, nullptr, mode)) << mode;
  // AECreateDesc made its own copy of the spec, which has to be released here.
  AEDisposeDesc(&item);
}

TEST_F(ToneFilePage, ASaveOnAFullDiskShowsTheFileMessageAndKeepsTheOldFile) {
  SetColorMode(1);
  const std::string path = mDesktop + "/kept.adg";
  Will(path);
  mPage->OnToneSaveButton();
  const std::vector<uint8_t> before = Data(path);
  // Makes sure there is an old file to keep: Data gives an empty vector for a missing file, and
  // two empty vectors would compare equal later.
  ASSERT_EQ(before.size(), 412u);

  SToneInfo changed = Current();
  // The second save now has different bytes to write, so a file that was overwritten after all
  // would show in the comparison.
  changed.contrast[0] = 10;
  ASSERT_TRUE(mPage->SetToneInfo(changed, 0, 1));
  // 100 bytes are fewer than the 412 of a tone file, so the save cannot finish.
  KoraFilesSetDiskSpace(100);
  Will(path);
  mPage->OnToneSaveButton();
  KoraFilesSetDiskSpace(-1);
  EXPECT_EQ(Alerts(), std::vector<std::string>{Message(-20019)});
  EXPECT_EQ(Data(path), before);
  // The old file must be the sole entry, so the failed save may not leave a half-written or
  // temporary file beside it.
  EXPECT_EQ(Entries(mDesktop), std::set<std::string>{"kept.adg"});
  // The chosen file is remembered all the same.
  FSSpec spec;
  KoraSpecOfPath(path.c_str(), &spec);
  EXPECT_TRUE(SameSpec(mPage->GetLastAccSpec(), spec));
}

TEST_F(ToneFilePage, HandMadeFilesAreLoadedOrRefusedWithTheirMessages) {
  struct Case {
    const char* file;
    OSType type;
    uint32_t mode;
    short message;  // 0: loaded
  };
  // The gray file fits modes 0 and 1 but not 3. The colour file is refused here for its kind, not
  // for its levels: under mode 3 the same file loads further down. The short file gets the read
  // message, since no whole record can be had from it.
  const Case cases[] = {
      {"grey.adg.hex", kToneKindGray, 1, 0},           {"grey.adg.hex", kToneKindGray, 0, 0},
      {"grey.adg.hex", kToneKindGray, 3, -20018},      {"colour-level300.adc.hex", kToneKindColor, 1, -20018},
      {"grey-version6.adg.hex", kToneKindGray, 1, -20018}, {"grey-16points.adg.hex", kToneKindGray, 1, -20018},
      {"grey-short.adg.hex", kToneKindGray, 1, -20019},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.file << " mode " << k.mode);
    SetColorMode(k.mode);
    // Starting each case from the default keeps a refused file from being compared with what an
    // earlier case loaded.
    SToneInfo untouched;
    UToneInfo::Default(untouched, k.mode);
    ASSERT_TRUE(mPage->SetToneInfo(untouched, 0, 1));
    KoraAlertClearLog();
    // Every case writes to the same name "t"; Put replaces its contents and sets its type anew.
    const std::string path = Install(k.file, "t", k.type);
    Will(path);
    mPage->OnToneLoadButton();
    if (k.message) {
      EXPECT_EQ(Alerts(), std::vector<std::string>{Message(k.message)});
      EXPECT_EQ(Bytes(Current()), Bytes(Shown(untouched)));
    } else {
      EXPECT_TRUE(Alerts().empty());
      const SToneInfo got = Current();
      EXPECT_EQ(got.brightness[3], 143u);
      const double gamma = got.gamma[0];
      EXPECT_EQ(gamma, 2.2);
      EXPECT_EQ(got.pointCount[1], 3);
      EXPECT_EQ(got.points[1][1].h, 64);
      EXPECT_EQ(got.points[1][1].v, 100);
      EXPECT_EQ(got.toneMode, kToneModeBrightness);  // the shown panel stays
    }
    FSSpec spec;
    KoraSpecOfPath(path.c_str(), &spec);
    // Checked for loaded and refused files alike: choosing a file is enough for it to be
    // remembered.
    EXPECT_TRUE(SameSpec(mPage->GetLastAccSpec(), spec));
  }

  // Levels of 300 are held to 255 when the record is applied.
  SetColorMode(3);
  Will(Install("colour-level300.adc.hex", "c", kToneKindColor));
  KoraAlertClearLog();
  mPage->OnToneLoadButton();
  EXPECT_TRUE(Alerts().empty());
  const SToneInfo got = Current();
  EXPECT_EQ(got.pointCount[0], 3);
  EXPECT_EQ(got.points[0][2].h, 255);
  EXPECT_EQ(got.points[0][2].v, 255);
  // A level already within the range comes through unchanged.
  EXPECT_EQ(got.points[0][1].h, 128);
}

// A save into a missing folder and a load of a missing file have to throw to the caller, while a
// cancel ends quietly. In none of the three may a last file be remembered or an alert shown.
TEST_F(ToneFilePage, DialogErrorsOtherThanACancelAreRaised) {
  SetColorMode(1);
  Will(mDesktop + "/no such folder/t.adg");
  EXPECT_THROW(mPage->OnToneSaveButton(), LException);
  Will(mDesktop + "/missing.adg");
  EXPECT_THROW(mPage->OnToneLoadButton(), LException);
  WillCancel();
  EXPECT_NO_THROW(mPage->OnToneSaveButton());
  EXPECT_EQ(mPage->GetLastAccSpec().name[0], 0);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(ToneFilePage, TheSaveEventProcedureSelectsTheNameUpToItsExtension) {
  NavDialogOptions options;
  NavGetDefaultDialogOptions(&options);
  // The length byte 0x11 is 17: 13 characters of "Tone Settings" and 4 of ".adc". With the length
  // byte itself 18 bytes are copied.
  std::memcpy(options.savedFileName, "\x11Tone Settings.adc", 18);
  WillCancel();
  NavReplyRecord reply;
  EXPECT_EQ(NavPutFile(nullptr, &reply, &options, CPageTone::ToneSaveEventProc, 0, 0, nullptr), userCanceledErr);
  EXPECT_EQ(Dialog(0).nameSelection[0], 0);
  // The selection ends at 13, just before the dot.
  EXPECT_EQ(Dialog(0).nameSelection[1], 13);

  // After a key: only a wholly selected name is narrowed; one ending in '.' or without one
  // stays whole.
  const Rect bounds = {0, 0, 100, 300}, field = {10, 10, 26, 200};
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, kWindowNoAttributes, &bounds, &window), noErr);
  ControlRef name = KoraNewControl(window, kControlKindEditText, &field);
  // The field needs the keyboard focus before the start event, since the callback record set up
  // below carries the window and not the control.
  SetKeyboardFocus(window, name, kControlEditTextPart);
  NavCBRec cb = {};
  cb.window = window;
  CPageTone::ToneSaveEventProc(kNavCBStart, &cb, nullptr);
  struct Case {
    const char* text;
    SInt16 from, to, start, end;
  };
  // In "a.b.c" the last dot is at index 3, so the whole selection 0 to 5 becomes 0 to 3, keeping
  // "a.b". Starting at 1 it is not the whole name and stays. The dot of "name." is at index 4 with
  // nothing behind it, so 0 to 5 stays.
  const Case cases[] = {{"a.b.c", 0, 5, 0, 3}, {"a.b.c", 1, 5, 1, 5}, {"name.", 0, 5, 0, 5}, {"plain", 0, 5, 0, 5}};
  EventRecord key = {};
  key.what = keyDown;
  cb.eventData.eventDataParms.event = &key;
  for (const Case& k : cases) {
    SetControlData(name, kControlEditTextPart, kControlEditTextTextTag, Size(std::strlen(k.text)), k.text);
    // Set after the text, so that the positions apply to the new name and not to the one of the
    // case before.
    const ControlEditTextSelectionRec before = {k.from, k.to};
    SetControlData(name, kControlEditTextPart, kControlEditTextSelectionTag, sizeof before, &before);
    CPageTone::ToneSaveEventProc(kNavCBEvent, &cb, nullptr);
    // The result of GetControlData is not looked at; if it fails, the -1 values remain and the
    // checks below fail.
    ControlEditTextSelectionRec after = {-1, -1};
    GetControlData(name, kControlEditTextPart, kControlEditTextSelectionTag, sizeof after, &after, nullptr);
    EXPECT_EQ(after.selStart, k.start) << k.text << " " << k.from;
    EXPECT_EQ(after.selEnd, k.end) << k.text << " " << k.from;
  }
  // Ends what the start event began while the control and the window in the callback record still
  // exist.
  CPageTone::ToneSaveEventProc(kNavCBTerminate, &cb, nullptr);
  DisposeControl(name);
  DisposeWindow(window);
}

}  // namespace

TEST_F(ToneFilePage, AGammaThePageWouldNotTakeLoadsAsTheChannelsDefault) {
  SetColorMode(1);
  // The record itself is accepted each time and its gammas alone are replaced: 1.8 for channel 0,
  // 1.0 for the others. 10.01 and 0.09 lie just outside the range of 0.1 to 10.0. NaN is a case of
  // its own, because every ordering comparison with it is false and a test for "too small or too
  // large" would let it through.
  for (double gamma : {2.1e264, HUGE_VAL, 10.01, 0.09, 0.0, -2.0, std::nan("")}) {
    SCOPED_TRACE(gamma);
    SToneInfo r;
    UToneInfo::Default(r, 1);
    for (int c = 0; c < kToneChannels; ++c) r.gamma[c] = gamma;
    ASSERT_TRUE(mPage->SetToneInfo(r, 0, 1));
    const SToneInfo now = Current();
    EXPECT_EQ((std::vector<double>{now.gamma[0], now.gamma[1], now.gamma[2], now.gamma[3]}),
              (std::vector<double>{1.8, 1.0, 1.0, 1.0}));
  }
  // The ends of the page's own range load as they stand.
  SToneInfo r;
  UToneInfo::Default(r, 1);
  r.gamma[0] = 10.0;
  r.gamma[1] = 0.1;
  ASSERT_TRUE(mPage->SetToneInfo(r, 0, 1));
  const SToneInfo now = Current();
  EXPECT_EQ((std::vector<double>{now.gamma[0], now.gamma[1]}), (std::vector<double>{10.0, 0.1}));
}
