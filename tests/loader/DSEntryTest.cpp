/*
 * Drives a TWAIN data source through its entry point and checks when it loads the driver
 * framework, which identity it answers with and how it reports condition codes. A KoraTestRoot
 * provides the installation on disk, with or without the framework, and a KoraDataSourceBundle
 * loads the data source from it, so the root has to exist first. Requests go through Call; after a
 * failure Status fetches the condition code, which is given out once. Opening the source loads the
 * framework and closing it unloads it. The parameterized test edits the version resource before it
 * loads the bundle, then compares the identity.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Dialogs.h"
#include "Files.h"
#include "MacMemory.h"
#include "Resources.h"
#include "TestRoot.h"

namespace {

// Everything but the Id is zero, so a product name found after the open was filled in by the
// source.
TW_IDENTITY OpenIdentity(TW_UINT32 id) {
  TW_IDENTITY ds{};
  ds.Id = id;
  return ds;
}

TEST(DSEntry, IdentityIsAnsweredWithoutLoadingTheFramework) {
  KoraTestRoot root;
  KoraDataSourceBundle ds(root.DataSourcePath());
  ASSERT_TRUE(ds.Loaded());
  TW_IDENTITY id{};
  id.Id = 42;
  ASSERT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  EXPECT_EQ(id.Id, 42u);
  EXPECT_EQ(KoraTwainText(id.Manufacturer), "ORVIN");
  EXPECT_EQ(KoraTwainText(id.ProductFamily), "Lumiform");
  EXPECT_EQ(KoraTwainText(id.ProductName), "Vistrana Kora 60");
  EXPECT_EQ(id.ProtocolMajor, 1);
  EXPECT_EQ(id.ProtocolMinor, 9);
  // The sum of DG_CONTROL (1) and DG_IMAGE (2).
  EXPECT_EQ(id.SupportedGroups, 3u);
  EXPECT_FALSE(KoraFrameworkLoaded());

  // The later open runs with the identity kept from that request, Id included.
  TW_IDENTITY open = OpenIdentity(42);
  ASSERT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  EXPECT_TRUE(KoraFrameworkLoaded());
  EXPECT_EQ(open.Id, 42u);
  EXPECT_EQ(KoraTwainText(open.ProductName), "Vistrana Kora 60");
  // Closing has to unload the framework again, as the next check confirms.
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
  EXPECT_FALSE(KoraFrameworkLoaded());
}

TEST(DSEntry, IdentityWithoutAStructureIsABadValueBeforeAndDuringASession) {
  KoraTestRoot root;
  KoraDataSourceBundle ds(root.DataSourcePath());
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(ds.Status(), TWCC_BADVALUE);
  // The first read used up the bad value. With no session open, the answer falls back to the
  // maximum connections code.
  EXPECT_EQ(ds.Status(), TWCC_MAXCONNECTIONS) << "told once";
  EXPECT_FALSE(KoraFrameworkLoaded());

  TW_IDENTITY open = OpenIdentity(5);
  ASSERT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  // The same request now runs with the framework loaded and must fail in the same way. The session
  // survives it, as the valid request below shows.
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(ds.Status(), TWCC_BADVALUE);
  TW_IDENTITY id{};
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  EXPECT_EQ(KoraTwainText(id.ProductName), "Vistrana Kora 60");
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
}

TEST(DSEntry, StatusBeforeASessionIsMaxConnections) {
  KoraTestRoot root;
  KoraDataSourceBundle ds(root.DataSourcePath());
  TW_STATUS st{};
  // The status request itself succeeds; the code for the missing session is in the structure.
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
  EXPECT_EQ(st.ConditionCode, TWCC_MAXCONNECTIONS);
  EXPECT_FALSE(KoraFrameworkLoaded());
}

TEST(DSEntry, MissingFrameworkAlertsOnceAndALaterOpenSucceeds) {
  KoraTestRoot root(false);
  KoraDataSourceBundle ds(root.DataSourcePath());
  // Alerts are counted from here on, so those logged earlier must go.
  KoraAlertClearLog();
  TW_IDENTITY open = OpenIdentity(7);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_FAILURE);
  // Fatal on failure, because the record read below needs an entry at index 0.
  ASSERT_EQ(KoraAlertCount(), 1);
  KoraAlertRecord alert;
  ASSERT_TRUE(KoraAlertGet(0, &alert));
  EXPECT_STREQ(alert.message, "The scanner driver could not be loaded.");
  EXPECT_STREQ(alert.explanation, "");
  EXPECT_EQ(alert.type, kAlertStopAlert);
  EXPECT_FALSE(KoraFrameworkLoaded());
  EXPECT_EQ(ds.Status(), TWCC_MAXCONNECTIONS);

  // The framework appears while the same bundle stays loaded, so a failed load must not be
  // remembered. The alert count staying at 1 shows that the second open was silent.
  root.InstallFramework();
  open = OpenIdentity(7);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  EXPECT_EQ(KoraAlertCount(), 1);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
}

TEST(DSEntry, UnknownTripletIsBadProtocolReportedOnce) {
  KoraTestRoot root;
  KoraDataSourceBundle ds(root.DataSourcePath());
  TW_IDENTITY open = OpenIdentity(3);
  ASSERT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  TW_CAPABILITY cap{};
  cap.Cap = ICAP_XRESOLUTION;
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, &cap), TWRC_FAILURE);
  EXPECT_EQ(ds.Status(), TWCC_BADPROTOCOL);
  // Within a session a code that has been read gives way to success, whereas before a session it
  // gives way to the maximum connections code.
  EXPECT_EQ(ds.Status(), TWCC_SUCCESS);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
}

TEST(DSEntry, FailedLoadOnAnotherTripletLeavesTheSessionUnstarted) {
  KoraTestRoot root(false);
  KoraDataSourceBundle ds(root.DataSourcePath());
  TW_CAPABILITY cap{};
  cap.Cap = ICAP_XRESOLUTION;
  // A capability request without an open also needs the framework, and here the load fails.
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
  EXPECT_EQ(ds.Status(), TWCC_MAXCONNECTIONS);  // still not started
  root.InstallFramework();
  // The open after the failed load has to start the session from scratch.
  TW_IDENTITY open = OpenIdentity(9);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
}

TEST(DSEntry, SourceKeepsTheIdTheManagerGaveAtOpen) {
  KoraTestRoot root;
  KoraDataSourceBundle ds(root.DataSourcePath());
  // A first triplet whose data is not an identity starts the session.
  TW_PENDINGXFERS pending{};
  // An easily recognised value at the start of the structure, where an identity has its Id. If the
  // source took its Id from this data, the 77 below would not come back.
  pending.Count = 0x5555;
  // The result is not checked; the call matters only for coming before the open.
  ds.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
  TW_IDENTITY open = OpenIdentity(77);
  ASSERT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  EXPECT_EQ(open.Id, 77u);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
}

// The identity follows the bundle's version record.
struct VersCase {
  // The major and minor numbers are binary-coded decimal as stored in the record, while the wanted
  // ones are plain numbers: 0x12 stands for 12 and 0x23 for 23.
  bool present;
  UInt8 major, minor;
  UInt16 region;
  TW_UINT16 wantMajor, wantMinor, wantLanguage, wantCountry;
  const char* info;
};

class IdentityVersion : public ::testing::TestWithParam<VersCase> {};

TEST_P(IdentityVersion, FollowsTheVersionRecord) {
  const VersCase& c = GetParam();
  KoraTestRoot root;
  // Replace the bundle's resource file by one with the case's version record.
  std::string rsrc = root.DataSourcePath() + "/Contents/Resources/Vistrana Kora 60.rsrc";
  FSSpec spec;
  ASSERT_EQ(KoraSpecOfPath(rsrc.c_str(), &spec), noErr);
  ResFileRefNum ref = -1;
  {
    // Copy the shipped map into a private file, then edit that copy.
    ASSERT_EQ(::unlink(rsrc.c_str()), 0);
    std::string from = KoraTestRoot::BuildRoot() +
                       "/Library/Image Capture/TWAIN Data Sources/Vistrana Kora 60.ds/Contents/Resources/Vistrana Kora 60.rsrc";
    FILE* in = std::fopen(from.c_str(), "rb");
    FILE* out = std::fopen(rsrc.c_str(), "wb");
    ASSERT_TRUE(in && out);
    // An int rather than a char, so that a 0xFF byte in the resource file is not taken for the
    // end.
    int ch;
    while ((ch = std::fgetc(in)) != EOF) std::fputc(ch, out);
    std::fclose(in);
    // Closing flushes the copy, which must be complete before the Resource Manager opens it.
    std::fclose(out);
    FSRef fsref;
    ASSERT_EQ(FSpMakeFSRef(&spec, &fsref), noErr);
    // The empty fork name selects the data fork, where this file keeps its resource map.
    ASSERT_EQ(FSOpenResourceFile(&fsref, 0, nullptr, fsRdWrPerm, &ref), noErr);
    // Looks only in the current resource file, which is the copy just opened, so a version record
    // of another open file is not picked up.
    Handle old = Get1Resource(FOUR_CHAR("vers"), 1);
    ASSERT_NE(old, nullptr);
    RemoveResource(old);
    // RemoveResource only takes the handle out of the map, so the memory is released separately.
    DisposeHandle(old);
    if (c.present) {
      // The layout of a version record: the two version bytes, the stage, the prerelease number,
      // the region with its high byte first, then two Pascal strings. The short one is "9.9" with
      // length 3 and the long one is empty. Region 14 is stored as 0x00, 0x0E.
      const UInt8 rec[] = {c.major, c.minor, 0x80, 0, UInt8(c.region >> 8), UInt8(c.region), 3, '9', '.', '9', 0};
      Handle h = NewHandle(sizeof rec);
      std::memcpy(*h, rec, sizeof rec);
      // From here the handle belongs to the resource file, so it is not disposed of here; closing
      // the file writes it out and releases it.
      AddResource(h, FOUR_CHAR("vers"), 1, reinterpret_cast<ConstStr255Param>("\0"));
    }
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
  }
  // Loaded only now, after the edited file has been closed, so that the source sees the new
  // record.
  KoraDataSourceBundle ds(root.DataSourcePath());
  TW_IDENTITY id{};
  ASSERT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  EXPECT_EQ(id.Version.MajorNum, c.wantMajor);
  EXPECT_EQ(id.Version.MinorNum, c.wantMinor);
  EXPECT_EQ(id.Version.Language, c.wantLanguage);
  EXPECT_EQ(id.Version.Country, c.wantCountry);
  EXPECT_EQ(KoraTwainText(id.Version.Info), c.info);
  // The manufacturer does not depend on the record and stays even when there is none.
  EXPECT_EQ(KoraTwainText(id.Manufacturer), "ORVIN");
}

// Minor 0x10 must give 10, not 16. Regions 14, 0, 1 and 3 select Japan, the USA, France and
// Germany, and without a record the version is 0.0 with English, the USA and an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentityVersion,
    ::testing::Values(VersCase{true, 0x12, 0x23, 14, 12, 23, TWLG_JAPANESE, TWCY_JAPAN, "9.9"},
                      VersCase{true, 0x09, 0x10, 0, 9, 10, TWLG_ENG, TWCY_USA, "9.9"},
                      VersCase{true, 0x01, 0x00, 1, 1, 0, TWLG_FRN, TWCY_FRANCE, "9.9"},
                      VersCase{true, 0x01, 0x00, 3, 1, 0, TWLG_GER, TWCY_GERMANY, "9.9"},
                      VersCase{false, 0, 0, 0, 0, 0, TWLG_ENG, TWCY_USA, ""}));

}  // namespace
