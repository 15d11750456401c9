// The behaviour of the stand-ins that the driver relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Carbon.h"
#include "KoraClock.h"
#include "TestRoot.h"

namespace {

ConstStr255Param P(const char* s) { return KoraPString(s); }

// The volume and directory pair that FindFolder fills in and FSMakeFSSpec takes back ahead of a
// file name.
struct Folder {
  SInt16 v;
  SInt32 d;
};

// Callers make their KoraTestRoot first, so the folder is created under that root. ASSERT_EQ needs
// a void function, so a failed lookup is only recorded here and the test goes on with the zeros
// from f{}.
Folder Prefs() {
  Folder f{};
  EXPECT_EQ(FindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &f.v, &f.d), noErr);
  return f;
}

TEST(FolderManager, LooksUpFoldersUnderTheRootAndCreatesOnlyWhenAsked) {
  KoraTestRoot root;
  SInt16 v;
  SInt32 d;
  // This lookup has to come before the creating one below, after which the folder exists and there
  // is no refusal left to see.
  EXPECT_EQ(FindFolder(kLocalDomain, kDesktopFolderType, kDontCreateFolder, &v, &d), fnfErr);
  ASSERT_EQ(FindFolder(kLocalDomain, kDesktopFolderType, kCreateFolder, &v, &d), noErr);
  char path[1024];
  ASSERT_EQ(KoraPathOfDir(v, d, path, sizeof path), noErr);
  EXPECT_EQ(std::string(path), root.Path() + "/User/Desktop");
  // Asking for creation does not help in this domain, so fnfErr comes back even with
  // kCreateFolder.
  EXPECT_EQ(FindFolder(kNetworkDomain, kPreferencesFolderType, kCreateFolder, &v, &d), fnfErr);
}

TEST(FileManager, ReadingNeverExtendsAFile) {
  KoraTestRoot root;
  Folder f = Prefs();
  FSSpec spec;
  ASSERT_EQ(FSMakeFSSpec(f.v, f.d, P("data"), &spec), fnfErr);  // filled, but missing
  // The creator comes before the type in this call; the FInfo read back below checks that the two
  // are not swapped.
  ASSERT_EQ(FSpCreate(&spec, FOUR_CHAR("VZ65"), FOUR_CHAR("Calb"), smRoman), noErr);
  SInt16 ref;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
  SInt32 n = 10;
  ASSERT_EQ(FSWrite(ref, &n, "0123456789"), noErr);
  // Offset 20 lies past the 10 bytes written. The seek is refused, and the file is not padded out
  // to reach it.
  EXPECT_EQ(SetFPos(ref, fsFromStart, 20), eofErr);
  char buf[16];
  n = 16;
  ASSERT_EQ(SetFPos(ref, fsFromStart, 4), noErr);
  // The count goes both ways: 16 bytes are asked for, but from offset 4 of 10 only 6 remain, so n
  // comes back as 6 along with eofErr.
  EXPECT_EQ(FSRead(ref, &n, buf), eofErr);
  EXPECT_EQ(n, 6);
  SInt32 eof;
  // The length is still 10, so neither the refused seek nor the overlong read has stretched the
  // file.
  ASSERT_EQ(GetEOF(ref, &eof), noErr);
  EXPECT_EQ(eof, 10);
  EXPECT_EQ(FSClose(ref), noErr);

  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, FOUR_CHAR("Calb"));
  EXPECT_EQ(info.fdCreator, FOUR_CHAR("VZ65"));
  EXPECT_EQ(FSpDelete(&spec), noErr);
  EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), fnfErr);
}

TEST(FileManager, FullDiskFailsTheWrite) {
  KoraTestRoot root;
  Folder f = Prefs();
  FSSpec spec;
  FSMakeFSSpec(f.v, f.d, P("full"), &spec);
  ASSERT_EQ(FSpCreate(&spec, 0, 0, smRoman), noErr);
  SInt16 ref;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
  // The limit is set after the file is created and opened, so that the write alone meets it. Of
  // the 10 bytes 4 fit, and n reports those 4 although the call fails.
  KoraFilesSetDiskSpace(4);
  SInt32 n = 10;
  EXPECT_EQ(FSWrite(ref, &n, "0123456789"), dskFulErr);
  EXPECT_EQ(n, 4);
  // A negative value lifts the limit, so that it does not carry over into later work.
  KoraFilesSetDiskSpace(-1);
  FSClose(ref);
}

// A resource fork is written whole or not at all: one that the disk cannot take leaves the
// resources written before.
TEST(ResourceManager, AForkTheDiskCannotTakeKeepsTheResourcesBeforeIt) {
  KoraTestRoot root;
  Folder f = Prefs();
  FSSpec spec;
  FSMakeFSSpec(f.v, f.d, P("settings"), &spec);
  ASSERT_EQ(FSpCreate(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smSystemScript), noErr);
  // Opening a fork changes the current resource file, so the one found here is put back at the end
  // of the test.
  const ResFileRefNum app = CurResFile();
  // Replaces the 'uInf' resource 0 with the given text. The result is left in ResError, which the
  // caller must read before any other resource call.
  auto write = [&](const char* text) {
    FSpCreateResFile(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smSystemScript);
    const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
    // A failed assertion returns from this lambda only; the test itself carries on.
    ASSERT_NE(fork, -1);
    if (Handle old = Get1Resource(FOUR_CHAR("uInf"), 0)) {
      // Removal takes the resource out of the map and leaves the handle to the caller, so it has
      // to come before DisposeHandle.
      RemoveResource(old);
      DisposeHandle(old);
    }
    Handle h = NewHandle(Size(std::strlen(text)));
    std::memcpy(*h, text, std::strlen(text));
    // From here the handle belongs to the open resource file, which is why it is not disposed of
    // here.
    AddResource(h, FOUR_CHAR("uInf"), 0, P(""));
    // Closing writes the changed fork out, so a full disk is reported here and not by AddResource.
    CloseResFile(fork);
  };
  auto read = [&]() {
    const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdPerm);
    Handle h = fork == -1 ? nullptr : Get1Resource(FOUR_CHAR("uInf"), 0);
    // The bytes are copied before CloseResFile, which releases the handle. A fork that does not
    // open and a missing resource both read as an empty string.
    const std::string text = h ? std::string(*h, size_t(GetHandleSize(h))) : "";
    if (fork != -1) CloseResFile(fork);
    return text;
  };
  write("first");
  EXPECT_EQ(ResError(), noErr);
  // The text "second" has 6 bytes and would fit in 10 by itself; the write fails because the whole
  // fork has to fit.
  KoraFilesSetDiskSpace(10);
  write("second");
  EXPECT_NE(ResError(), noErr);
  KoraFilesSetDiskSpace(-1);
  EXPECT_EQ(read(), "first");
  write("third");
  EXPECT_EQ(read(), "third");
  UseResFile(app);
}

TEST(FileManager, ADataForkHasOneWriterAndASecondOpenForWritingGetsItsPath) {
  KoraTestRoot root;
  Folder f = Prefs();
  FSSpec spec;
  FSMakeFSSpec(f.v, f.d, P("shared"), &spec);
  ASSERT_EQ(FSpCreate(&spec, 0, 0, smRoman), noErr);
  SInt16 writer, again = 0, reader;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
  // The refused open still fills in its output with the first writer's reference number. It is the
  // same path, so it is closed once, through writer.
  EXPECT_EQ(FSpOpenDF(&spec, fsWrPerm, &again), opWrErr);
  EXPECT_EQ(again, writer);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);  // readers are many
  EXPECT_NE(reader, writer);
  FSClose(reader);
  FSClose(writer);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);  // the first writer is gone
  FSClose(writer);
}

TEST(ResourceManager, ResourcesSurviveAReopenAndStringListsRead) {
  KoraTestRoot root;
  Folder f = Prefs();
  FSSpec spec;
  FSMakeFSSpec(f.v, f.d, P("Prefs"), &spec);
  EXPECT_EQ(FSpOpenResFile(&spec, fsRdWrPerm), -1);
  FSpCreateResFile(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smRoman);
  ASSERT_EQ(ResError(), noErr);
  ResFileRefNum before = CurResFile();
  ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
  ASSERT_NE(ref, -1);
  EXPECT_EQ(CurResFile(), ref);
  // A string list is a two-byte big-endian count, here 2, followed by strings that each start with
  // their length byte.
  const UInt8 list[] = {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'};
  Handle h = NewHandle(sizeof list);
  std::memcpy(*h, list, sizeof list);
  AddResource(h, FOUR_CHAR("STR#"), 500, P("names"));
  ASSERT_EQ(ResError(), noErr);
  // Closing saves the new resource, so the reads below come from the reopened file. It also makes
  // the earlier file current again.
  CloseResFile(ref);
  EXPECT_EQ(CurResFile(), before);

  ref = FSpOpenResFile(&spec, fsRdPerm);
  ASSERT_NE(ref, -1);
  Str255 s;
  GetIndString(s, 500, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "two");
  // Indexes start at 1, and 3 is past the count of 2: the result is an empty string and not an
  // error.
  GetIndString(s, 500, 3);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(Get1Resource(FOUR_CHAR("STR#"), 501), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  CloseResFile(ref);
}

TEST(ResourceManager, ADamagedMapDoesNotOpen) {
  KoraTestRoot root;
  Folder f = Prefs();
  FSSpec spec;
  FSMakeFSSpec(f.v, f.d, P("broken"), &spec);
  ASSERT_EQ(FSpCreate(&spec, 0, 0, smRoman), noErr);
  SInt16 ref;
  // The resource fork is opened as plain bytes here, so that a map can be written which the
  // Resource Manager would not make.
  ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &ref), noErr);
  SInt32 n = 12;
  // The length is given as 12 because the text holds zero bytes: 4 for the tag, 4 for the count
  // and 4 of filler. The escape \x09 ends before the x, which is no hex digit.
  ASSERT_EQ(FSWrite(ref, &n, "KRES\0\0\0\x09xxxx"), noErr);  // claims 9 resources, holds none
  FSClose(ref);
  EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), -1);
  EXPECT_EQ(ResError(), mapReadErr);
}

TEST(MemoryManager, HandlesRecoverFromTheirBlocks) {
  Handle h = NewHandleClear(64);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RecoverHandle(*h), h);
  EXPECT_EQ(GetHandleSize(h), 64);
  HLock(h);
  SetHandleSize(h, 128);  // a locked block cannot move to grow
  EXPECT_EQ(MemError(), memFullErr);
  HUnlock(h);
  SetHandleSize(h, 128);
  EXPECT_EQ(MemError(), noErr);
  // Growing may move the block, so the handle must be found from its new address; a pointer copied
  // from *h before the resize may be stale.
  EXPECT_EQ(RecoverHandle(*h), h);
  DisposeHandle(h);
  KoraMemSetFailAfter(0);
  EXPECT_EQ(NewHandle(8), nullptr);
  KoraMemSetFailAfter(-1);
}

TEST(MemoryManager, TemporaryMemoryIsASecondPoolWithItsOwnRefusals) {
  // A baseline for the last check, which shows that no handle of either kind is left behind.
  long live = KoraMemLiveHandles();
  KoraMemRefuseHandles(true);  // ordinary handles only
  EXPECT_EQ(NewHandle(16), nullptr);
  EXPECT_EQ(NewHandleClear(16), nullptr);
  // Starts as something other than noErr, so the check below proves that the call wrote it.
  OSErr err = 1;
  Handle t = TempNewHandle(16, &err);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(err, noErr);
  TempHLock(t, &err);
  EXPECT_EQ(err, noErr);
  // Bit 0x80 of the handle state is the lock flag.
  EXPECT_NE(HGetState(t) & 0x80, 0);
  TempHUnlock(t, &err);
  EXPECT_EQ(HGetState(t) & 0x80, 0);
  TempDisposeHandle(t, &err);
  EXPECT_EQ(err, noErr);
  KoraMemRefuseHandles(false);
  KoraMemSetTempFree(15);  // no more than what is free
  EXPECT_EQ(TempNewHandle(16, &err), nullptr);
  EXPECT_EQ(err, memFullErr);
  // The limit is inclusive: with 15 bytes free, 16 are refused and exactly 15 are granted.
  Handle small = TempNewHandle(15, &err);
  EXPECT_NE(small, nullptr);
  TempDisposeHandle(small, &err);
  KoraMemSetTempFree(Size(512) * 1024 * 1024);
  TempHLock(nullptr, &err);
  EXPECT_EQ(err, nilHandleErr);
  EXPECT_EQ(KoraMemLiveHandles(), live);
}

TEST(TickClock, VirtualTimeMovesOnlyWhenAdvanced) {
  KoraClockUseVirtual(true);
  UInt32 t0 = TickCount();
  EXPECT_EQ(TickCount(), t0);
  KoraClockAdvanceTicks(60);
  EXPECT_EQ(TickCount(), t0 + 60);
  // Integer division gives 16666 microseconds, just under one tick of a sixtieth of a second.
  // Reading the clock now moves it on, so the second TickCount is one higher.
  KoraClockSetAutoAdvance(1000000 / 60);
  UInt32 t1 = TickCount();
  EXPECT_EQ(TickCount(), t1 + 1);
  // Both clock settings are global, so they are undone before other tests read the time.
  KoraClockSetAutoAdvance(0);
  KoraClockUseVirtual(false);
}

}  // namespace
