// The tone and threshold pages through the host: the user interface shown, the simulated
// scanner's test chart previewed, each change checked in the capabilities the host sees, in
// the panes' states and in the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "MacMemory.h"
#include "PngFile.h"
#include "TWAIN/DSM.h"
#include "TestRoot.h"
#include "UISession.h"

namespace {

constexpr const char* kRefused = "\"A value you entered is outside the range allowed.\"";

// The host with the manager open and the source opened; its images come by memory transfer.
class Host {
 public:
  Host() {
    SetField(app.Manufacturer, "Kora");
    SetField(app.ProductFamily, "Tests");
    SetField(app.ProductName, "tone pages");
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
  TW_UINT16 Set(TW_UINT16 id, TW_UINT16 type, TW_UINT32 word) {
    Handle h = NewHandleClear(sizeof(TW_ONEVALUE));
    auto* one = reinterpret_cast<TW_ONEVALUE*>(*h);
    one->ItemType = type;
    one->Item = word;
    TW_CAPABILITY cap = {id, TWON_ONEVALUE, reinterpret_cast<TW_HANDLE>(h)};
    const TW_UINT16 rc = DSM_Entry(&app, &source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, reinterpret_cast<TW_MEMREF>(&cap));
    DisposeHandle(h);
    return rc;
  }
  TW_UINT16 SetFix32(TW_UINT16 id, short whole) {
    TW_FIX32 f = {whole, 0};
    TW_UINT32 word = 0;
    std::memcpy(&word, &f, sizeof f);
    return Set(id, TWTY_FIX32, word);
  }
  // A grey or line-art scan of the chart's grey steps and ramp, 50 dpi.
  bool Prepare(TW_UINT16 pixelType) {
    TW_IMAGELAYOUT layout = {};
    layout.Frame = {{0, 0}, {1, 0}, {8, 0}, {7, 0}};
    return Set(ICAP_PIXELTYPE, TWTY_UINT16, pixelType) == TWRC_SUCCESS && SetFix32(ICAP_XRESOLUTION, 50) == TWRC_SUCCESS &&
           SetFix32(ICAP_YRESOLUTION, 50) == TWRC_SUCCESS &&
           DSM_Entry(&app, &source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, reinterpret_cast<TW_MEMREF>(&layout)) ==
               TWRC_SUCCESS;
  }

  // The announced image by memory transfer, its rows kept; the session ends the transfer.
  TW_UINT16 Take() {
    TW_IMAGEINFO info = {};
    if (DSM_Entry(&app, &source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, reinterpret_cast<TW_MEMREF>(&info)) != TWRC_SUCCESS)
      return TWRC_FAILURE;
    width = uint32_t(info.ImageWidth);
    height = uint32_t(info.ImageLength);
    bits = uint32_t(info.BitsPerPixel);
    rowBytes = (width * bits + 7) / 8;
    pixels.assign(size_t(rowBytes) * height, 0);
    std::vector<uint8_t> buffer(size_t(rowBytes) * 64);
    for (;;) {
      TW_IMAGEMEMXFER xfer = {};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = TW_UINT32(buffer.size());
      xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      const TW_UINT16 rc =
          DSM_Entry(&app, &source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, reinterpret_cast<TW_MEMREF>(&xfer));
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return rc;
      for (TW_UINT32 r = 0; r < xfer.Rows && xfer.YOffset + r < height; ++r)
        std::memcpy(pixels.data() + size_t(xfer.YOffset + r) * rowBytes, buffer.data() + size_t(r) * xfer.BytesPerRow,
                    std::min(rowBytes, xfer.BytesPerRow));
      if (rc == TWRC_XFERDONE) return rc;
    }
  }
  // The mean level of a square of the last grey image, from the chart's point in inches.
  double Mean(double x, double y, int half = 2) const {
    const long cx = long(x * 50), cy = long(y * 50);
    double sum = 0;
    int n = 0;
    for (long v = cy - half; v <= cy + half; ++v)
      for (long h = cx - half; h <= cx + half; ++h) {
        sum += pixels[size_t(v) * rowBytes + size_t(h)];
        ++n;
      }
    return sum / n;
  }
  bool Black(long x, long y) const {  // line art: 1 is black
    return (pixels[size_t(y) * rowBytes + size_t(x / 8)] & (0x80 >> (x & 7))) != 0;
  }

  TW_IDENTITY app = {}, source = {};
  TW_MEMREF parent = nullptr;
  bool opened = false;
  uint32_t width = 0, height = 0, bits = 0, rowBytes = 0;
  std::vector<uint8_t> pixels;

 private:
  static void SetField(char* field, const char* text) {
    const size_t n = std::strlen(text);
    field[0] = char(n);
    std::memcpy(field + 1, text, n);
  }
};

class ToneSession : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    ASSERT_TRUE(host.opened);
  }
  // Plays the script; what the session printed.
  std::string Play(const std::string& text, const std::string& shots = std::string()) {
    const std::string script = root.Path() + "/session.txt";
    std::ofstream(script) << text;
    testing::internal::CaptureStdout();
    ok = RunUISession(&host.app, &host.source, script, [this](int) { return host.Take(); }, shots);
    return testing::internal::GetCapturedStdout();
  }
  // The printed state of a pane, the nth time it was printed (from 0).
  static std::string PaneState(const std::string& out, const std::string& pane, int nth) {
    std::istringstream in(out);
    std::string line;
    const std::string head = "pane 128 " + pane + " ";
    while (std::getline(in, line))
      if (line.compare(0, head.size(), head) == 0 && nth-- == 0) return line.substr(head.size());
    return "(not printed)";
  }
  static int Count(const std::string& out, const std::string& what) {
    int n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  }

  KoraTestRoot root;
  Host host;
  bool ok = false;
};

// Clears a field of the tone page and types a value into it, Return confirming; then the idle
// passes take the messages that hold clicks back.
std::string Enter(const char* field, const char* text) {
  return std::string("click 128 ") + field + "\nkey down delete delete delete delete delete delete\ntype " + text +
         "\nkey return\nwait 10\n";
}

TEST_F(ToneSession, FieldsTakeWhatTheirRangesAllowAndShowThePreviousValueOtherwise) {
  ASSERT_TRUE(host.Prepare(TWPT_GRAY));
  std::string s = "click 128 Mode\ntab 128 0x7D0 3\npreview\n";
  // Brightness: stored as the typed value + 128.
  s += "alert 1\n" + Enter("TnBe", "-128") + "pane 128 TnBe\npane 128 TnBr\n";
  s += Enter("TnBe", "-127") + "pane 128 TnBe\npane 128 TnBr\n";
  s += Enter("TnBe", "127") + "pane 128 TnBe\npane 128 TnBr\n";
  s += "alert 1\n" + Enter("TnBe", "128") + "pane 128 TnBe\npane 128 TnBr\n";
  // Gamma: 0.1 to 10.0, cut to two decimals; the reciprocal follows.
  s += "click 128 TnGm\n";
  s += Enter("TnMG", "0.1") + "pane 128 TnMG\npane 128 TnGa\n";
  s += "alert 1\n" + Enter("TnMG", "0.09") + "pane 128 TnMG\n";
  s += Enter("TnMG", "10.0") + "pane 128 TnMG\npane 128 TnGa\n";
  s += "click 128 ArMG 8 4\nwait 10\npane 128 TnMG\n";
  s += "alert 1\n" + Enter("TnMG", "10.01") + "pane 128 TnMG\n";
  s += Enter("TnMG", "2.345") + "pane 128 TnMG\npane 128 TnLF\n";
  // Points: the middle follows the white point in proportion until it is set itself.
  s += "click 128 TnHg\n";
  s += Enter("TnHW", "200") + "pane 128 TnHM\n";
  s += Enter("TnHM", "150") + Enter("TnHW", "255") + "pane 128 TnHM\n";
  // White arrows stop at black + 10.
  s += Enter("TnHB", "240");
  for (int i = 0; i < 6; ++i) s += "click 128 ArHW 8 18\nwait 10\n";
  s += "pane 128 TnHW\npane 128 ArHW\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Count(out, kRefused), 4) << out;

  EXPECT_NE(PaneState(out, "TnBe", 0).find("text \"0\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "TnBr", 0).find("value 128 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBe", 1).find("text \"-127\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBr", 1).find("value 1 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBr", 2).find("value 255 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBe", 3).find("text \"127\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBr", 3).find("value 255 "), std::string::npos);

  EXPECT_NE(PaneState(out, "TnMG", 0).find("text \"0.10\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnGa", 0).find("value 10 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 1).find("text \"0.10\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 2).find("text \"10.00\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnGa", 1).find("value 1000 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 3).find("text \"10.00\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 4).find("text \"10.00\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 5).find("text \"2.34\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnLF", 0).find("text \"0.43\""), std::string::npos);

  // 200 x 128 / 255 rounded; once the middle is set, 255 x 150 / 200 rounded.
  EXPECT_NE(PaneState(out, "TnHM", 0).find("text \"100\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "TnHM", 1).find("text \"191\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "TnHW", 0).find("text \"250\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "ArHW", 0).find("value 250 "), std::string::npos) << out;
}

}  // namespace
