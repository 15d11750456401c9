// The file dialogs' stand-in and the class library's file chooser: what a dialog shows and
// offers, how its event procedure is called, and what its reply holds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Folders.h"
#include "MacMemory.h"
#include "Navigation.h"
#include "TestRoot.h"
#include "UException.h"
#include "UNavServicesDialogs.h"

namespace {

// The answer for the next dialog. The responder copies it each time, so it stays in force for
// every later dialog until a test changes it.
KoraNavAnswer gAnswer;
void Answer(const KoraNavRecord*, KoraNavAnswer* answer, void*) { *answer = gAnswer; }

struct Heard {
  std::vector<NavEventCallbackMessage> selectors;
  std::string popupChosen;
  std::vector<std::string> filtered;  // "name type folder"
};
void Events(NavEventCallbackMessage selector, NavCBRecPtr params, void* ud) {
  auto* heard = static_cast<Heard*>(ud);
  heard->selectors.push_back(selector);
  if (selector == kNavCBPopupMenuSelect) {
    // The parameter is a menu item only for this selector, so the cast must stay inside the check.
    // The name is a Pascal string: the length byte, then the text.
    auto* item = static_cast<NavMenuItemSpec*>(params->eventData.eventDataParms.param);
    heard->popupChosen.assign(reinterpret_cast<const char*>(item->menuItemName + 1), item->menuItemName[0]);
  }
  if (selector == kNavCBEvent) {
    EXPECT_EQ(params->eventData.eventDataParms.event->what, nullEvent);
  }
}
// Hides names starting with 'h'; notes what it was told, when it has where to.
Boolean Filter(AEDesc* item, void* info, void* ud, NavFilterModes mode) {
  EXPECT_EQ(item->descriptorType, typeFSS);
  EXPECT_EQ(mode, kNavFilteringBrowserList);
  FSSpec spec;
  EXPECT_EQ(AEGetDescData(item, &spec, sizeof spec), noErr);
  const std::string name(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
  const auto* about = static_cast<NavFileOrFolderInfo*>(info);
  // The Finder type is read for files only; a folder is noted with type 0.
  const OSType type = about->isFolder ? 0 : about->fileAndFolder.fileInfo.finderInfo.fdType;
  // The four characters are taken from the high byte down, so the type reads as it is written.
  // There is no closing zero, which is why the string below is given its length of 4.
  const char code[] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
  // The file chooser test installs this filter without a Heard to write to, so the user data may
  // be null.
  if (ud) static_cast<Heard*>(ud)->filtered.push_back(name + " " + std::string(code, 4) + (about->isFolder ? " folder" : ""));
  return name[0] != 'h';
}

// Compares only the length byte and the characters in use. The rest of the name field may hold
// leftovers, so comparing whole structures could tell equal files apart.
bool SameSpec(const FSSpec& a, const FSSpec& b) {
  return a.vRefNum == b.vRefNum && a.parID == b.parID && std::memcmp(a.name, b.name, size_t(a.name[0]) + 1) == 0;
}

class NavDialogs : public ::testing::Test {
 protected:
  // Builds a folder named files on the desktop with three files and one subfolder. A parent is
  // created before what goes in it, and the dialog log is cleared last so that indexes start with
  // the test's own dialogs.
  void SetUp() override {
    mDesktop = KoraDesktopFolder();
    ASSERT_FALSE(mDesktop.empty());
    mDir = mDesktop + "/files";
    FSSpec dir;
    SInt32 id;
    KoraSpecOfPath(mDir.c_str(), &dir);
    ASSERT_EQ(FSpDirCreate(&dir, smSystemScript, &id), noErr);
    KoraSpecOfPath((mDir + "/sub").c_str(), &dir);
    ASSERT_EQ(FSpDirCreate(&dir, smSystemScript, &id), noErr);
    File("keep.txt", FOUR_CHAR("TEXT"));
    File("hide.txt", FOUR_CHAR("TEXT"));
    File("pict", FOUR_CHAR("PICT"));
    KoraNavClearLog();
    KoraNavSetResponder(Answer, nullptr);
    gAnswer = KoraNavAnswer{};
    // A test that chooses nothing gets a cancelled dialog.
    gAnswer.cancel = true;
  }
  void TearDown() override { KoraNavSetResponder(nullptr, nullptr); }

  void File(const std::string& name, OSType type) {
    const std::string path = mDir + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before its spec is made.
    std::ofstream(path) << "x";
    FSSpec spec;
    ASSERT_EQ(KoraSpecOfPath(path.c_str(), &spec), noErr);
    FInfo info = {};
    info.fdType = type;
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
  }
  static void Choose(const std::string& path, short popup = 0) {
    // Starting from a fresh answer clears the cancel flag that SetUp or an earlier step has set.
    gAnswer = KoraNavAnswer{};
    std::snprintf(gAnswer.path, sizeof gAnswer.path, "%s", path.c_str());
    gAnswer.popupItem = popup;
  }
  static FSSpec Spec(const std::string& path) {
    FSSpec s;
    KoraSpecOfPath(path.c_str(), &s);
    return s;
  }
  // The log grows with every dialog, so this must be called after the dialog in question and
  // before the next one.
  static KoraNavRecord Last() {
    KoraNavRecord r = {};
    EXPECT_TRUE(KoraNavGet(KoraNavCount() - 1, &r));
    return r;
  }

  KoraTestRoot mRoot{false};
  std::string mDesktop, mDir;
};

TEST_F(NavDialogs, AnOpenDialogShowsItsOptionsRunsItsProceduresAndRepliesWithTheFile) {
  NavDialogOptions options;
  ASSERT_EQ(NavGetDefaultDialogOptions(&options), noErr);
  EXPECT_EQ(options.dialogOptionFlags, 0xE4u);
  std::memcpy(options.windowTitle, "\x04Open", 5);
  Handle items = NewHandleClear(2 * sizeof(NavMenuItemSpec));
  // A pointer into an unlocked handle is good only until memory moves, so the items are filled in
  // at once and the handle is what gets passed on.
  auto* specs = reinterpret_cast<NavMenuItemSpec*>(*items);
  std::memcpy(specs[0].menuItemName, "\x03One", 4);
  std::memcpy(specs[1].menuItemName, "\x03Two", 4);
  options.popupExtension = reinterpret_cast<NavMenuItemSpecArrayHandle>(items);
  AEDesc where;
  const FSSpec dir = Spec(mDir);
  AECreateDesc(typeFSS, &dir, sizeof dir, &where);

  Heard heard;
  // The popup choice counts from 1, so 2 picks the second item, the one at index 1 of the record's
  // list.
  Choose(mDir + "/keep.txt", 2);
  NavReplyRecord reply;
  ASSERT_EQ(NavGetFile(&where, &reply, &options, Events, nullptr, Filter, nullptr, &heard), noErr);
  // Start comes first and terminate last. The popup choice is reported before the dialog is
  // accepted.
  EXPECT_EQ(heard.selectors,
            (std::vector<NavEventCallbackMessage>{kNavCBStart, kNavCBPopupMenuSelect, kNavCBEvent, kNavCBAccept,
                                                  kNavCBTerminate}));
  EXPECT_EQ(heard.popupChosen, "Two");
  // The filter is asked about each entry in name order, including those it hides. The folder's
  // type is four zero bytes, built with a count because a literal would end at the first.
  EXPECT_EQ(heard.filtered,
            (std::vector<std::string>{"hide.txt TEXT", "keep.txt TEXT", "pict PICT", std::string("sub ") +
                                      std::string(4, '\0') + " folder"}));

  const KoraNavRecord shown = Last();
  EXPECT_EQ(shown.kind, kKoraNavOpen);
  EXPECT_STREQ(shown.title, "Open");
  EXPECT_STREQ(shown.folderShown, mDir.c_str());
  EXPECT_STREQ(shown.defaultLocation, mDir.c_str());
  EXPECT_EQ(shown.popupCount, 2);
  EXPECT_STREQ(shown.popupItems[1], "Two");
  // What is left after filtering: hide.txt is gone, and a folder is marked with a slash.
  EXPECT_STREQ(shown.offered, "keep.txt\npict\nsub/\n");
  EXPECT_EQ(shown.result, noErr);

  ASSERT_TRUE(reply.validRecord);
  long count = 0;
  ASSERT_EQ(AECountItems(&reply.selection, &count), noErr);
  EXPECT_EQ(count, 1);
  FSSpec got;
  DescType type;
  Size size;
  ASSERT_EQ(AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, &type, &got, sizeof got, &size), noErr);
  const FSSpec expected = Spec(mDir + "/keep.txt");
  EXPECT_TRUE(SameSpec(got, expected));
  // The selection is indexed from 1 and holds one file, so 2 is out of range.
  EXPECT_EQ(AEGetNthPtr(&reply.selection, 2, typeFSS, nullptr, &type, &got, sizeof got, &size), errAEIllegalIndex);
  EXPECT_EQ(KoraNavLiveReplies(), 1);
  // A valid reply owns its selection and has to be disposed of by the caller, after the last read
  // from it.
  NavDisposeReply(&reply);
  EXPECT_EQ(KoraNavLiveReplies(), 0);
  AEDisposeDesc(&where);
  DisposeHandle(items);
}

TEST_F(NavDialogs, WhereADialogOpensAndHowItEnds) {
  NavReplyRecord reply;
  Heard heard;
  // No default location: the desktop. A cancel: -128 and no reply.
  EXPECT_EQ(NavGetFile(nullptr, &reply, nullptr, Events, nullptr, nullptr, nullptr, &heard), userCanceledErr);
  EXPECT_FALSE(reply.validRecord);
  EXPECT_FALSE(Last().hasDefaultLocation);
  EXPECT_STREQ(Last().folderShown, mDesktop.c_str());
  EXPECT_STREQ(Last().offered, "files/\n");
  EXPECT_EQ(heard.selectors.back(), kNavCBTerminate);
  // A cancel is announced before the closing event, so a procedure that cleans up on terminate
  // runs in this case too.
  EXPECT_EQ(heard.selectors[heard.selectors.size() - 2], kNavCBCancel);

  // A file as the default location: its folder.
  AEDesc where;
  const FSSpec file = Spec(mDir + "/pict");
  AECreateDesc(typeFSS, &file, sizeof file, &where);
  // The chosen path does not exist, so the dialog ends in fnfErr and not in a reply.
  Choose(mDir + "/missing");
  EXPECT_EQ(NavGetFile(&where, &reply, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), fnfErr);
  EXPECT_STREQ(Last().folderShown, mDir.c_str());
  // Without a filter hide.txt is offered as well.
  EXPECT_STREQ(Last().offered, "hide.txt\nkeep.txt\npict\nsub/\n");

  // Saving: a new name, or one that exists and is replaced; the proposed name comes selected.
  NavDialogOptions options;
  NavGetDefaultDialogOptions(&options);
  std::memcpy(options.savedFileName, "\x06new.tx", 7);
  // This name is not on disk, so the reply must not claim to replace anything.
  Choose(mDir + "/new.tx");
  ASSERT_EQ(NavPutFile(&where, &reply, &options, nullptr, FOUR_CHAR("TEXT"), FOUR_CHAR("ttxt"), nullptr), noErr);
  EXPECT_FALSE(reply.replacing);
  NavDisposeReply(&reply);
  EXPECT_STREQ(Last().savedFileName, "new.tx");
  EXPECT_EQ(Last().fileCreator, FOUR_CHAR("ttxt"));
  EXPECT_EQ(Last().nameSelection[0], 0);
  // The selection runs from 0 to 6, all six characters of the proposed name.
  EXPECT_EQ(Last().nameSelection[1], 6);
  Choose(mDir + "/keep.txt");
  ASSERT_EQ(NavPutFile(&where, &reply, &options, nullptr, FOUR_CHAR("TEXT"), FOUR_CHAR("ttxt"), nullptr), noErr);
  EXPECT_TRUE(reply.replacing);
  NavDisposeReply(&reply);
  // The name of an existing folder cannot be saved to. Any error will do here; the exact code is
  // not fixed by the test.
  Choose(mDir + "/sub");
  EXPECT_NE(NavPutFile(&where, &reply, &options, nullptr, 0, 0, nullptr), noErr);

  // Choosing a folder: only folders are offered, and a file is no answer.
  Choose(mDir + "/sub");
  ASSERT_EQ(NavChooseFolder(&where, &reply, nullptr, nullptr, nullptr, nullptr), noErr);
  NavDisposeReply(&reply);
  EXPECT_STREQ(Last().offered, "sub/\n");
  Choose(mDir + "/pict");
  EXPECT_EQ(NavChooseFolder(&where, &reply, nullptr, nullptr, nullptr, nullptr), dirNFErr);
  AEDisposeDesc(&where);
  // The calls that failed or were cancelled were given no NavDisposeReply, so zero shows that they
  // left no reply behind.
  EXPECT_EQ(KoraNavLiveReplies(), 0);
}

TEST_F(NavDialogs, TheFileChooserAsksForFilesAndFoldersAndRaisesDialogErrors) {
  UNavServicesDialogs::LFileChooser chooser;
  chooser.SetObjectFilterProc(Filter);
  chooser.SetDefaultLocation(Spec(mDir), true);
  // The second argument of SetDefaultLocation decides this flag; passing false further down must
  // clear it again on the same chooser.
  EXPECT_TRUE(chooser.GetDialogOptions()->dialogOptionFlags & kNavSelectDefaultLocation);
  Choose(mDir + "/sub");
  FSSpec folder;
  SInt32 dirID = 0;
  ASSERT_TRUE(chooser.AskChooseFolder(folder, dirID));
  const FSSpec sub = Spec(mDir + "/sub");
  EXPECT_TRUE(SameSpec(folder, sub));
  SInt16 v;
  SInt32 expectedID;
  // The ID returned is that of the chosen folder itself, while the spec beside it holds the
  // parent's ID and the folder's name.
  ASSERT_EQ(KoraDirIDOfPath((mDir + "/sub").c_str(), &v, &expectedID), noErr);
  EXPECT_EQ(dirID, expectedID);
  EXPECT_TRUE(Last().hasFilter);
  EXPECT_TRUE(Last().flags & kNavSelectDefaultLocation);
  EXPECT_STREQ(Last().offered, "sub/\n");

  chooser.SetDefaultLocation(Spec(mDir), false);
  EXPECT_FALSE(chooser.GetDialogOptions()->dialogOptionFlags & kNavSelectDefaultLocation);
  Choose(mDir + "/pict");
  // A default-made type list does not stop the 'PICT' file from being chosen.
  ASSERT_TRUE(chooser.AskOpenFile(LFileTypeList()));
  EXPECT_EQ(chooser.GetNumberOfFiles(), 1);
  FSSpec file;
  chooser.GetFileSpec(1, file);
  const FSSpec pict = Spec(mDir + "/pict");
  EXPECT_TRUE(SameSpec(file, pict));

  // Only the flag changes; the path still names pict, so the cancel has to win over it. The
  // chooser reports it as false and does not throw.
  gAnswer.cancel = true;
  EXPECT_FALSE(chooser.AskChooseOneFile(LFileTypeList(), file));
  // The fresh answer also clears the cancel flag, so this ends as a dialog error. The chooser
  // raises that as an exception, unlike a cancel.
  Choose(mDir + "/gone");
  EXPECT_THROW(chooser.AskOpenFile(LFileTypeList()), LException);
}

}  // namespace
