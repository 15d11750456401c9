// The advanced page through the host: the user interface shown in advanced mode, the test
// chart previewed, every choice checked in the capabilities the host sees.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "ScanHost.h"
#include "TestRoot.h"
#include "UISession.h"

namespace {

constexpr const char* kAdvanced = "click 128 Mode\ntab 128 0x7D0 1\n";

class PageMainSession : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    ASSERT_TRUE(host.IsOpen());
  }
  std::string Play(const std::string& text, const std::string& shots = std::string()) {
    const std::string script = root.Path() + "/session.txt";
    std::ofstream(script) << text;
    testing::internal::CaptureStdout();
    ok = RunUISession(host.App(), host.Source(), script, [this](int) {
      images.emplace_back();
      return host.Receive(images.back());
    }, shots);
    return testing::internal::GetCapturedStdout();
  }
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
  e2e::Host host;
  bool ok = false;
  std::vector<e2e::Image> images;
};

// Clears a field of the page and types into it, Return confirming.
std::string Enter(const char* field, const std::string& text) {
  return std::string("click 128 ") + field + "\nkey down delete delete delete delete delete delete delete\ntype " +
         text + "\nkey return\nwait 10\n";
}

}  // namespace

TEST_F(PageMainSession, PrintsTheStartingState) {
  ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), e2e::S);
  ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, 150), e2e::S);
  ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, 150), e2e::S);
  std::string s = kAdvanced;
  s += "preview\ncap 0x8001\ncap 0x8013\ncap 0x8020\ncap 0x802F\ncap ICAP_XRESOLUTION\npane 128 aCMd\npane 128 aRes\n"
       "pane 128 aCRs\npane 128 aWid\npane 128 stIS\npane 128 arSc\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  std::cout << out;
}
