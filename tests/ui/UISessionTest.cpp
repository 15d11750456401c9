// The host's scripted session, run against the built bundles through the data source
// manager stand-in: a shot of the main window, a capability the host expects, a scan from the
// Scan button and the close box; a preview of the glass and a cancelled one.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "KoraSim.h"
#include "MacMemory.h"
#include "PngFile.h"
#include "TWAIN/DSM.h"
#include "TestRoot.h"
#include "UISession.h"

namespace {

void SetField(char* field, const char* text) {
  const size_t n = std::strlen(text);
  field[0] = char(n);
  std::memcpy(field + 1, text, n);
}

TW_UINT16 SetOneValue(TW_IDENTITY* app, TW_IDENTITY* source, TW_UINT16 id, TW_UINT16 type, TW_UINT32 word) {
  Handle h = NewHandleClear(sizeof(TW_ONEVALUE));
  auto* one = reinterpret_cast<TW_ONEVALUE*>(*h);
  one->ItemType = type;
  one->Item = word;
  TW_CAPABILITY cap = {id, TWON_ONEVALUE, reinterpret_cast<TW_HANDLE>(h)};
  TW_UINT16 rc = DSM_Entry(app, source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, reinterpret_cast<TW_MEMREF>(&cap));
  DisposeHandle(h);
  return rc;
}

// The host with the manager open and the source opened.
struct Host {
  Host() {
    SetField(app.Manufacturer, "Kora");
    SetField(app.ProductFamily, "Tests");
    SetField(app.ProductName, "scripted session");
    app.ProtocolMajor = 1;
    app.ProtocolMinor = 9;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    opened = DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, reinterpret_cast<TW_MEMREF>(&parent)) ==
                 TWRC_SUCCESS &&
             DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, reinterpret_cast<TW_MEMREF>(&source)) ==
                 TWRC_SUCCESS;
  }
  ~Host() {
    DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, reinterpret_cast<TW_MEMREF>(&source));
    DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, reinterpret_cast<TW_MEMREF>(&parent));
  }
  TW_IDENTITY app = {}, source = {};
  TW_MEMREF parent = nullptr;
  bool opened = false;
};

TEST(UISession, APreviewShowsTheGlassAndACancelledOneLeavesNone) {
  KoraTestRoot root;
  ASSERT_TRUE(KoraSim::UseDefaultGlass());
  Host host;
  ASSERT_TRUE(host.opened);
  const std::string script = root.Path() + "/session.txt", shots = root.Path();
  // Each command returns only once the progress window has come and gone and the window's
  // preview button is enabled again.
  std::ofstream(script) << "shot start\npreview\nshot previewed\ncancel-preview\nshot cancelled\nclose\n";
  EXPECT_TRUE(RunUISession(&host.app, &host.source, script, [](int) { return TW_UINT16(TWRC_FAILURE); }, shots));
  // The chart's first grey patch, black, lies in the image pane once the glass is previewed.
  const char* names[] = {"start", "previewed", "cancelled"};
  const bool black[] = {false, true, false};
  for (int i = 0; i < 3; ++i) {
    KoraPngPixels image;
    ASSERT_TRUE(KoraReadPng(shots + "/" + names[i] + "-128.png", 1, &image)) << names[i];
    EXPECT_EQ(image.At(170, 120) < 0x40, black[i]) << names[i];
  }
}

TEST(UISession, AScriptShootsTheMainWindowScansAndCloses) {
  KoraTestRoot root;
  ASSERT_TRUE(KoraSim::UseDefaultGlass());
  Host host;
  ASSERT_TRUE(host.opened);
  TW_IDENTITY& app = host.app;
  TW_IDENTITY& source = host.source;
  TW_FIX32 dpi = {50, 0};
  TW_UINT32 word = 0;
  std::memcpy(&word, &dpi, sizeof dpi);
  ASSERT_EQ(SetOneValue(&app, &source, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
  ASSERT_EQ(SetOneValue(&app, &source, ICAP_XRESOLUTION, TWTY_FIX32, word), TWRC_SUCCESS);
  ASSERT_EQ(SetOneValue(&app, &source, ICAP_YRESOLUTION, TWTY_FIX32, word), TWRC_SUCCESS);
  TW_IMAGELAYOUT layout = {};
  layout.Frame = {{0, 0}, {0, 0}, {1, 0}, {1, 0}};  // one inch square
  DSM_Entry(&app, &source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, reinterpret_cast<TW_MEMREF>(&layout));

  const std::string script = root.Path() + "/session.txt", shots = root.Path();
  std::ofstream(script) << "shot start\nexpect ICAP_XRESOLUTION 50\nscan\nclose\n";
  int images = 0;
  const bool ok = RunUISession(&app, &source, script, [&](int) {
    ++images;
    TW_HANDLE picture = nullptr;
    TW_UINT16 rc = DSM_Entry(&app, &source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, reinterpret_cast<TW_MEMREF>(&picture));
    if (picture) DisposeHandle(reinterpret_cast<Handle>(picture));
    return rc;
  }, shots);
  EXPECT_TRUE(ok);
  EXPECT_EQ(images, 1);

  KoraPngPixels image;
  ASSERT_TRUE(KoraReadPng(shots + "/start-128.png", 1, &image));
  EXPECT_EQ(image.width, 860u);  // the main window's content
  EXPECT_EQ(image.height, 600u);
  auto at = [&](int y, int x) { return image.At(uint32_t(x), uint32_t(y)); };
  EXPECT_EQ(at(590, 600), 255);         // the window's background
  EXPECT_LT(at(300, 780), 0x80);        // the simple page's Scan button's edge
  EXPECT_GT(at(303, 730), 0xC0);        // its face
  int ink = 0;                          // its title
  for (int x = 760; x < 800; ++x) ink += at(312, x) < 0x80;
  EXPECT_GT(ink, 3);
}

}  // namespace
