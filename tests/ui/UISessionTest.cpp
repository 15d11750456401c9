// The host's scripted session, run against the built bundles through the data source
// manager stand-in: a shot of the main window, a capability the host expects, a scan from the
// Scan button and the close box; a preview of the glass and a cancelled one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "MacMemory.h"
#include "PngFile.h"
#include "TWAIN/DSM.h"
#include "TestRoot.h"
#include "UISession.h"
#include "UIWindows.h"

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
  // The chart's first grey patch, black, lies in the image pane once the glass is previewed
  // (simple mode, in which the session starts, previews the whole glass).
  const char* names[] = {"start", "previewed", "cancelled"};
  const bool black[] = {false, true, false};
  for (int i = 0; i < 3; ++i) {
    KoraPngPixels image;
    ASSERT_TRUE(KoraReadPng(shots + "/" + names[i] + "-128.png", 1, &image)) << names[i];
    EXPECT_EQ(image.At(198, 130) < 0x40, black[i]) << names[i];
  }
}

// The one image of a transfer, taken by memory.
struct Received {
  TW_IMAGEINFO info = {};
  TW_UINT32 rowBytes = 0;
  std::vector<uint8_t> pixels;
  // The green sample (or the grey one) of a pixel.
  int At(long x, long y) const {
    const int samples = info.SamplesPerPixel == 3 ? 3 : 1;
    return pixels[size_t(y) * rowBytes + size_t(x) * samples + (samples == 3 ? 1 : 0)];
  }
};

TW_UINT16 TakeByMemory(TW_IDENTITY* app, TW_IDENTITY* source, Received& out) {
  if (DSM_Entry(app, source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, reinterpret_cast<TW_MEMREF>(&out.info)) != TWRC_SUCCESS)
    return TWRC_FAILURE;
  out.rowBytes = TW_UINT32(out.info.ImageWidth * out.info.BitsPerPixel + 7) / 8;
  out.pixels.assign(size_t(out.rowBytes) * size_t(out.info.ImageLength), 0);
  TW_SETUPMEMXFER setup = {};
  DSM_Entry(app, source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, reinterpret_cast<TW_MEMREF>(&setup));
  std::vector<uint8_t> buffer(std::max<size_t>(setup.Preferred, out.rowBytes));
  for (;;) {
    TW_IMAGEMEMXFER xfer = {};
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    xfer.Memory.Length = TW_UINT32(buffer.size());
    xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
    const TW_UINT16 rc = DSM_Entry(app, source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, reinterpret_cast<TW_MEMREF>(&xfer));
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return rc;
    for (TW_UINT32 r = 0; r < xfer.Rows && xfer.YOffset + r < TW_UINT32(out.info.ImageLength); ++r)
      std::memcpy(out.pixels.data() + size_t(xfer.YOffset + r) * out.rowBytes, buffer.data() + size_t(r) * xfer.BytesPerRow,
                  out.rowBytes);
    if (rc == TWRC_XFERDONE) return rc;
  }
}

// The middles of the dark runs along a row (or a column) of a grey picture.
template <class Sample>
std::vector<double> DarkRuns(long count, Sample sample, int below) {
  std::vector<double> middles;
  long start = -1;
  for (long i = 0; i <= count; ++i) {
    const bool dark = i < count && sample(i) < below;
    if (dark && start < 0) start = i;
    if (!dark && start >= 0) {
      middles.push_back((start + i - 1) / 2.0);
      start = -1;
    }
  }
  return middles;
}

// The image view's frame in the main window's content, as the host sees it.
bool ViewInContent(Rect& view) {
  WindowRef main = FindDriverWindow(128);
  Rect content;
  if (!main || !PaneGlobalFrame(main, PaneNamed(main, "ImgV"), view) ||
      GetWindowBounds(main, kWindowContentRgn, &content) != noErr)
    return false;
  OffsetRect(&view, SInt16(-content.left), SInt16(-content.top));
  return true;
}

// The glass previewed fills the image view at its own scale, so the chart's inch lines show
// where the glass has them; a crop drawn on it and scanned gives the host exactly that part
// of the glass, turned when the preview is turned.
TEST(UISession, APreviewShowsTheGlassInPlaceAndAScanGivesTheCroppedArea) {
  KoraTestRoot root;
  ASSERT_TRUE(KoraSim::UseDefaultGlass());
  Host host;
  ASSERT_TRUE(host.opened);
  // Simple mode scans at its purpose's resolution: the screen purpose's 150 dpi.
  const double dpi = 150;
  const std::string script = root.Path() + "/session.txt", shots = root.Path();
  // From (1.5, 9.3) to (6.5, 10.8) inches in a view of about 53 pixels an inch.
  const int x1 = 79, y1 = 492, x2 = 344, y2 = 571;
  // No automatic crop after the preview (it would find the chart's pictures), and simple mode,
  // in which the session starts, has no crop of its own: the crop is drawn on the bare view.
  const TW_UINT16 previewCropType = 0x8032;
  ASSERT_EQ(SetOneValue(&host.app, &host.source, previewCropType, TWTY_UINT16, 1), TWRC_SUCCESS);
  std::ofstream(script) << "preview\nshot previewed\nmenu 128 sPps Screen\nexpect ICAP_XRESOLUTION 150\ndrag 128 ImgV " << x1 << " " << y1 << " " << x2 << " " << y2
                        << "\nscan\nclick 128 St90\nscan\nclose\n";
  Rect view = {};
  std::vector<Received> images;
  ASSERT_TRUE(RunUISession(&host.app, &host.source, script, [&](int) {
    if (images.empty() && !ViewInContent(view)) return TW_UINT16(TWRC_FAILURE);
    images.emplace_back();
    return TakeByMemory(&host.app, &host.source, images.back());
  }, shots));
  ASSERT_EQ(images.size(), 2u);
  const double W = view.right - view.left, H = view.bottom - view.top;
  ASSERT_GT(W, 100);
  // The view holds the aspect of the preview area: simple mode, in which the session starts,
  // has no paper size, so the whole glass, 10208 x 14032 pixels at 1200 dpi.
  const double glassWidth = 10208 / 1200.0, glassHeight = 14032 / 1200.0;
  EXPECT_NEAR(H / W, glassHeight / glassWidth, 2.0 / W);

  // The chart's grid across the previewed view and down it, within a view pixel of where the
  // glass has it: the view's scale is its width over the glass's width. The grid lines are drawn
  // thinner than a view pixel, so a line shows as a pixel darker than the paper next to it,
  // in one channel at least (the sensor's colours lie a little apart on thin lines).
  KoraPngPixels rgb;
  ASSERT_TRUE(KoraReadPng(shots + "/previewed-128.png", 3, &rgb));
  struct {
    const KoraPngPixels& p;
    int At(uint32_t x, uint32_t y) const { return std::min({p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2)}); }
  } shot{rgb};
  const double perInch = W / glassWidth;
  // Along 10.6 inches down and 0.6 inches in, off the quarter-inch lines.
  const long row = view.top + long(10.6 * perInch), column = view.left + long(0.6 * perInch);
  auto darkNear = [&](bool across, double at) {
    int darkest = 255;
    for (long d = -1; d <= 1; ++d) {
      const long i = long(std::lround(at)) + d;
      const int v = across ? shot.At(uint32_t(view.left + i), uint32_t(row))
                           : shot.At(uint32_t(column), uint32_t(view.top + i));
      darkest = std::min(darkest, v);
    }
    return darkest;
  };
  const int paper = shot.At(uint32_t(view.left + long(0.6 * perInch)), uint32_t(row));
  // Automatic tone, on by the preference after a preview, lifts the chart's light lines at 7
  // and 8 inches to white; the dark ones are checked.
  for (int k = 1; k <= 6; ++k) EXPECT_LT(darkNear(true, k * perInch), paper - 20) << "across " << k;
  for (int k = 1; k <= 10; ++k) EXPECT_LT(darkNear(false, k * perInch), paper - 20) << "down " << k;

  // The crop in inches; two view pixels either way at the scan's resolution (where the handles take the
  // corners), and a pixel of rounding.
  const double inch = glassWidth / W, left = x1 * inch, top = y1 * inch;
  const double tolerance = 2 * dpi * inch + 1;
  const Received& crop = images[0];
  EXPECT_NEAR(crop.info.ImageWidth, (x2 - x1) * inch * dpi, tolerance);
  EXPECT_NEAR(crop.info.ImageLength, (y2 - y1) * inch * dpi, tolerance);
  // The vertical inch lines 2 to 6 in the scan, where the glass has them, and the horizontal
  // one at 10 inches.
  const long scanRow = long((10.6 - top) * dpi), scanColumn = long((5.6 - left) * dpi);
  ASSERT_LT(scanRow, long(crop.info.ImageLength));
  ASSERT_LT(scanColumn, long(crop.info.ImageWidth));
  const std::vector<double> lines =
      DarkRuns(crop.info.ImageWidth, [&](long i) { return crop.At(i, scanRow); }, 0x60);
  ASSERT_EQ(lines.size(), 5u);
  for (size_t k = 0; k < lines.size(); ++k) EXPECT_NEAR(lines[k], (k + 2 - left) * dpi, tolerance) << k;
  // A line that falls across two scan rows shows at about half its depth in each.
  const std::vector<double> rows =
      DarkRuns(crop.info.ImageLength, [&](long i) { return crop.At(scanColumn, i); }, 0xC0);
  ASSERT_EQ(rows.size(), 1u);
  for (size_t k = 0; k < rows.size(); ++k) EXPECT_NEAR(rows[k], (k + 10 - top) * dpi, tolerance) << k;

  // Turned by 90 degrees: the same area, on its side.
  EXPECT_NEAR(images[1].info.ImageWidth, crop.info.ImageLength, 1);
  EXPECT_NEAR(images[1].info.ImageLength, crop.info.ImageWidth, 1);
}

// The pixels at which two shots of the same size differ, as (x, y).
std::vector<std::pair<uint32_t, uint32_t>> Differences(const KoraPngPixels& a, const KoraPngPixels& b) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (uint32_t y = 0; y < a.height; ++y)
    for (uint32_t x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) out.emplace_back(x, y);
  return out;
}

// The column and the row along which every difference lies: the horizontal ruler's pointer
// line is a column, the vertical ruler's a row; -1 when the differences are no such pair.
std::pair<long, long> PointerLines(const std::vector<std::pair<uint32_t, uint32_t>>& d) {
  std::map<uint32_t, int> columns, rows;
  for (const auto& p : d) ++columns[p.first], ++rows[p.second];
  auto most = [](const std::map<uint32_t, int>& m) {
    return std::max_element(m.begin(), m.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  };
  if (d.empty()) return {-1, -1};
  const uint32_t column = most(columns), row = most(rows);
  for (const auto& p : d)
    if (p.first != column && p.second != row) return {-1, -1};
  if (columns[column] < 10 || rows[row] < 10) return {-1, -1};
  return {long(column), long(row)};
}

// Once a preview has ended the main window is active again: help tags show, and the rulers
// draw the pointer's line where the pointer moves over the preview.
TEST(UISession, AfterAPreviewTagsShowAndTheRulersFollowThePointer) {
  KoraTestRoot root;
  ASSERT_TRUE(KoraSim::UseDefaultGlass());
  Host host;
  ASSERT_TRUE(host.opened);
  const std::string script = root.Path() + "/session.txt", shots = root.Path();
  std::ofstream(script) << "help on\nclick 128 Mode\nclick 128 tRlr\npreview\nshot before\n"
                           "hover 128 ImgV 100 100\nwait 5\nshot first\nhover 128 ImgV 150 120\nwait 5\nshot second\n"
                           "hover 128 Scan\nwait 70\nclose\n";
  testing::internal::CaptureStdout();
  const bool ok = RunUISession(&host.app, &host.source, script, [](int) { return TW_UINT16(TWRC_FAILURE); }, shots);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ok) << out;
  EXPECT_NE(out.find("preview: done\ntag Scan "), std::string::npos) << out;

  KoraPngPixels before, first, second;
  ASSERT_TRUE(KoraReadPng(shots + "/before-128.png", 1, &before));
  ASSERT_TRUE(KoraReadPng(shots + "/first-128.png", 1, &first));
  ASSERT_TRUE(KoraReadPng(shots + "/second-128.png", 1, &second));
  const auto a = PointerLines(Differences(before, first)), b = PointerLines(Differences(before, second));
  ASSERT_NE(a.first, -1) << "no pointer lines after the first move";
  ASSERT_NE(b.first, -1) << "no pointer lines after the second move";
  // The lines follow the pointer: 50 view pixels right, 20 down.
  EXPECT_EQ(b.first - a.first, 50);
  EXPECT_EQ(b.second - a.second, 20);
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
  // The window opens in simple mode, whose print purpose scans at 300 dpi.
  std::ofstream(script) << "shot start\nexpect ICAP_XRESOLUTION 300\nscan\nclose\n";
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
  // The main window's content at the first opening: 90 % of the 768-pixel screen's height at
  // the layout's proportions of 860 x 600.
  EXPECT_EQ(image.width, 990u);
  EXPECT_EQ(image.height, 691u);
  auto at = [&](int y, int x) { return image.At(uint32_t(x), uint32_t(y)); };
  // The settings keep their size at the right edge, 130 pixels further right than in the
  // layout; the preview takes the room.
  EXPECT_EQ(at(600, 800), 255);         // the window's background under the settings
  EXPECT_LT(at(300, 910), 0x80);        // the simple page's Scan button's edge
  EXPECT_GT(at(303, 860), 0xC0);        // its face
  int ink = 0;                          // its title
  for (int x = 890; x < 930; ++x) ink += at(312, x) < 0x80;
  EXPECT_GT(ink, 3);
}

// A session in a root of its own, the preview type set and the user interface shown by the
// host, played part by part so that the simulated scanner's scans can be counted between
// the parts.
class ShownSession {
 public:
  explicit ShownSession(unsigned long previewType) {
    EXPECT_TRUE(KoraSim::UseDefaultGlass());
    mHost = std::make_unique<Host>();
    EXPECT_TRUE(mHost->opened);
    EXPECT_EQ(SetOneValue(&mHost->app, &mHost->source, 0x800F, TWTY_UINT16, TW_UINT32(previewType)), TWRC_SUCCESS);
    mShown = DSM_Entry(&mHost->app, &mHost->source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS,
                       reinterpret_cast<TW_MEMREF>(&mUI)) == TWRC_SUCCESS;
    EXPECT_TRUE(mShown);
  }
  ~ShownSession() {
    DSM_Entry(&mHost->app, &mHost->source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, reinterpret_cast<TW_MEMREF>(&mUI));
  }
  // Whether every command did what it says; what the host printed is kept. A scan takes its
  // image as a native picture when asked to.
  bool Play(const std::string& commands, bool scans = false) {
    TW_IDENTITY* app = &mHost->app;
    TW_IDENTITY* source = &mHost->source;
    const SUIEntry entry = [app, source](TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF param) {
      return DSM_Entry(app, source, group, data, message, param);
    };
    const SUITransfer native = [app, source](int) {
      TW_HANDLE picture = nullptr;
      const TW_UINT16 rc =
          DSM_Entry(app, source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, reinterpret_cast<TW_MEMREF>(&picture));
      if (picture) DisposeHandle(reinterpret_cast<Handle>(picture));
      return rc;
    };
    testing::internal::CaptureStdout();
    const bool ok = mShown && PlayUIScript(entry, commands, scans ? native : SUITransfer(), mRoot.Path());
    printed = testing::internal::GetCapturedStdout();
    return ok;
  }
  std::string Shot(const std::string& name) const { return mRoot.Path() + "/" + name + "-128.png"; }
  std::string Prefs(const std::string& name) const { return mRoot.Path() + "/User/Library/Preferences/Kora 60/" + name; }
  // The scans of the glass the scanner ran so far; an opening's own short runs of the lamp
  // and the carriage are left out.
  static size_t Scans() {
    size_t n = 0;
    for (const KoraSim::ScanRecord& scan : KoraSim::Scans()) n += scan.lines > 100;
    return n;
  }

  std::string printed;

 private:
  KoraTestRoot mRoot;
  std::unique_ptr<Host> mHost;
  TW_USERINTERFACE mUI = {1, 0, nullptr};
  bool mShown = false;
};

// The share of pixels of the previewed glass in two shots of the main window that differ by
// more than a little, inside the whole glass's place in the image view (the preview's frame,
// at columns 123 and 572, shows whether the window is active).
double Differing(const std::string& a, const std::string& b) {
  KoraPngPixels x, y;
  if (!KoraReadPng(a, 1, &x) || !KoraReadPng(b, 1, &y) || x.width != y.width || x.height != y.height) return 1;
  constexpr uint32_t kLeft = 125, kTop = 56, kRight = 572, kBottom = 668;
  if (x.width < kRight || x.height < kBottom) return 1;
  size_t differ = 0;
  for (uint32_t j = kTop; j < kBottom; ++j)
    for (uint32_t i = kLeft; i < kRight; ++i) differ += std::abs(x.At(i, j) - y.At(i, j)) > 8;
  return double(differ) / (double(kRight - kLeft) * (kBottom - kTop));
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

// With the last preview kept, the next opening shows it again from the kept file, crop and
// all, without scanning, and the file goes; the close box keeps the preview again.
TEST(UISession, TheNextOpeningShowsTheKeptPreviewWithoutScanning) {
  ShownSession session(1);
  ASSERT_TRUE(session.Play("preview\ndrag 128 ImgV 1 1 73 445\nshot before\n")) << session.printed;
  const size_t scans = ShownSession::Scans();
  ASSERT_TRUE(session.Play("reopen\nshot after\n")) << session.printed;
  EXPECT_NE(session.printed.find("reopen: shown\n"), std::string::npos) << session.printed;
  EXPECT_EQ(ShownSession::Scans(), scans);
  EXPECT_LT(Differing(session.Shot("before"), session.Shot("after")), 0.002);
  EXPECT_FALSE(FileExists(session.Prefs("Kora 60 Kept Preview")));
  ASSERT_TRUE(session.Play("close\n")) << session.printed;
  EXPECT_TRUE(FileExists(session.Prefs("Kora 60 Kept Preview")));
}

// The sizes the window shows after the next opening are those of the kept crop, not of the
// whole glass.
TEST(UISession, TheNextOpeningShowsTheSizeOfTheKeptCrop) {
  ShownSession session(1);
  const std::string sizes = "pane 128 stHz\npane 128 stVt\npane 128 aWid\npane 128 aHei\n";
  ASSERT_TRUE(session.Play("preview\n" + sizes)) << session.printed;
  const std::string glass = session.printed.substr(session.printed.find("pane 128 stHz"));
  ASSERT_TRUE(session.Play("drag 128 ImgV 1 1 73 445\n" + sizes)) << session.printed;
  const std::string crop = session.printed.substr(session.printed.find("pane 128 stHz"));
  EXPECT_NE(crop, glass);
  ASSERT_TRUE(session.Play("reopen\n" + sizes)) << session.printed;
  EXPECT_EQ(session.printed.substr(session.printed.find("pane 128 stHz")), crop);
  EXPECT_TRUE(session.Play("close\n")) << session.printed;
}

// With a preview at start the next opening scans a new preview.
TEST(UISession, WithAPreviewAtStartTheNextOpeningPreviewsAgain) {
  ShownSession session(0);
  ASSERT_TRUE(session.Play("preview\n")) << session.printed;
  const size_t scans = ShownSession::Scans();
  ASSERT_TRUE(session.Play("reopen\nclose\n")) << session.printed;
  EXPECT_NE(session.printed.find("reopen: shown, previewed\n"), std::string::npos) << session.printed;
  EXPECT_GT(ShownSession::Scans(), scans);
}

// Leaving the zoom shows the normal preview again from the undo file, which stays, without a
// scan.
TEST(UISession, LeavingTheZoomShowsTheNormalPreviewFromTheUndoFile) {
  ShownSession session(1);
  ASSERT_TRUE(session.Play("preview\ndrag 128 ImgV 1 1 73 445\ndrag 128 ImgV 405 525 311 516\nclick 128 Mode\n"
                           "shot normal\nzoom\nshot zoomed\n"))
      << session.printed;
  const size_t scans = ShownSession::Scans();
  ASSERT_TRUE(session.Play("zoom\nshot back\n")) << session.printed;
  EXPECT_EQ(ShownSession::Scans(), scans);
  EXPECT_GT(Differing(session.Shot("normal"), session.Shot("zoomed")), 0.05);
  EXPECT_LT(Differing(session.Shot("normal"), session.Shot("back")), 0.002);
  EXPECT_TRUE(FileExists(session.Prefs("Kora 60 Undo Preview")));
  EXPECT_TRUE(session.Play("close\n")) << session.printed;
}

// The window opens again in the mode it was closed in, with its rulers.
TEST(UISession, TheWindowReopensInItsModeWithItsRulers) {
  ShownSession session(1);
  ASSERT_TRUE(session.Play("click 128 Mode\nclick 128 tRlr\nreopen\npane 128 Mode\npane 128 tRlr\nclose\n"))
      << session.printed;
  EXPECT_NE(session.printed.find("reopen: shown\npane 128 Mode value 0 text \"Simple Mode\" enabled 1 visible 1\n"
                                 "pane 128 tRlr value 1"),
            std::string::npos)
      << session.printed;
}

// After a scan from the window the controller gives the window back as it was before: active,
// enabled, and drawn so, pixel for pixel.
TEST(UISession, AfterAScanTheWindowIsBackActiveAndEnabled) {
  ShownSession session(1);
  ASSERT_TRUE(session.Play("shot before\nscan\npane 128 SScn\nshot after\nclose\n", true)) << session.printed;
  EXPECT_NE(session.printed.find("pane 128 SScn value 0 text \"Scan\" enabled 1 visible 1"), std::string::npos)
      << session.printed;
  KoraPngPixels before, after;
  ASSERT_TRUE(KoraReadPng(session.Shot("before"), 3, &before));
  ASSERT_TRUE(KoraReadPng(session.Shot("after"), 3, &after));
  EXPECT_TRUE(before.width == after.width && before.height == after.height && before.samples == after.samples);
}

}  // namespace
