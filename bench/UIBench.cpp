// What the user interface costs, against the same work without it, in one run: the framework
// in process on a temporary copy of the build's root and the simulated scanner, the windows
// driven by the host program's scripted session through the real event loop.
//
// Opening: the source enabled with its user interface until the main window has been drawn,
// then closed by its close box and disabled, beside the source enabled without it and
// disabled; the difference is what the windows cost. Preview: the simple page's Preview button
// until the run has ended and the window can be used again (the progress window, the rows drawn
// into the window as they come), beside the same preview of the whole glass at 75 dpi run by
// the scanner object alone into a picture; the half second the progress window keeps its full
// bar in view is part of the first and shown apart. Wall times, best of the runs after a first
// one that calibrates.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchRoot.h"
#include "CCapMgr.h"
#include "CIop.h"
#include "CImage.h"
#include "CLumiformUI.h"
#include "CScanner.h"
#include "CThread.h"
#include "KoraSim.h"
#include "PrivateCaps.h"
#include "UISession.h"
#include "UImage.h"
#include "tpm.h"

namespace {

constexpr int kRuns = 3;
constexpr short kWidth = 638, kHeight = 877;  // the glass at 75 dpi

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Best(const std::function<double()>& run) {
  double best = -1;
  for (int i = 0; i < kRuns; ++i) {
    const double t = run();
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void SetText(char* field, const char* text) {
  const size_t n = std::strlen(text);
  std::memset(field, 0, sizeof(TW_STR32));
  field[0] = char(n);
  std::memcpy(field + 1, text, n);
}

class Session {
 public:
  Session() {
    SetText(mSource.Manufacturer, "ORVIN");
    SetText(mSource.ProductFamily, "Lumiform");
    SetText(mSource.ProductName, "Vistrana Kora 60");
    mSource.Id = 3;
    TW_IDENTITY ds{};
    ds.Id = 3;
    tpm::Open(mSource);
    mOpen = Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds) == TWRC_SUCCESS;
  }
  ~Session() {
    Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
    tpm::Close();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  bool IsOpen() const { return mOpen; }

  TW_UINT16 Call(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, void* param) {
    return tpm::Dispatch(&mApp, group, data, message, static_cast<char*>(param));
  }
  SUIEntry Entry() {
    return [this](TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF param) {
      return Call(group, data, message, param);
    };
  }
  bool Enable(bool withWindows) {
    TW_USERINTERFACE ui{TW_BOOL(withWindows), 0, nullptr};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
  }
  void Disable() {
    TW_PENDINGXFERS pending{};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    TW_USERINTERFACE ui{0, 0, nullptr};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  // A scan without the user interface: the whole glass, in colour.
  bool SetGlass() {
    auto fix = [](int inchesTimes100) {
      return TW_FIX32{TW_INT16(inchesTimes100 / 100), TW_UINT16((inchesTimes100 % 100) * 65536 / 100)};
    };
    TW_IMAGELAYOUT layout{};
    layout.Frame = {fix(0), fix(0), fix(850), fix(1169)};
    CCapMgr::SetCapValue(kCapColorMode, 3, -1);
    return Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout) == TWRC_SUCCESS;
  }
  bool Play(const std::string& script) {
    return PlayUIScript(Entry(), script, [](int) { return TW_UINT16(TWRC_FAILURE); }, "");
  }

 private:
  TW_IDENTITY mSource{}, mApp{};
  bool mOpen = false;
};

double OpenWithout(Session& s) {
  const double start = Now();
  if (!s.Enable(false)) return -1;
  s.Disable();
  return Now() - start;
}

double OpenWith(Session& s) {
  const double start = Now();
  if (!s.Enable(true)) return -1;
  // The script's first command waits for nothing: the window was drawn once it showed.
  const bool ok = s.Play("close\n");
  s.Disable();
  return ok ? Now() - start : -1;
}

double PreviewWith(Session& s) {
  if (!s.Enable(true)) return -1;
  const double start = Now();
  bool ok = s.Play("preview\n");
  const double seconds = Now() - start;
  ok = s.Play("close\n") && ok;
  s.Disable();
  return ok ? seconds : -1;
}

// The same preview by the scanner object alone, into a picture with the default tone curves.
double PreviewAlone(Session& s) {
  if (!s.Enable(true)) return -1;
  CIop* iop = CIop::GetIop();
  CScanner* scanner = iop ? iop->GetScanner() : nullptr;
  double seconds = -1;
  if (scanner) {
    CImage picture(Rect{0, 0, kHeight, kWidth}, 75, 8, 3, 0, 0, 0);
    std::vector<unsigned short> tone(3 * 65536);
    UImage::GetDefaultToneCurve(tone.data(), tone.data() + 65536, tone.data() + 2 * 65536, nullptr);
    picture.SetToneCurve(tone.data(), tone.data() + 65536, tone.data() + 2 * 65536, false);
    const TRect<double> area(0, 0, kWidth, kHeight);
    if (iop->SetUIOffScanFlow(1) && iop->SetScanParameter(true, 75, &area) == 0) {
      scanner->SetPreviewImage(&picture);
      const double start = Now();
      scanner->Preview();
      while (scanner->GetPreviewThread()->GetState() != kStoppedThreadState) CThread::Yield(nullptr);
      seconds = Now() - start;
      const bool whole = scanner->GetScanError() == 0 && scanner->GetPreviewImage(static_cast<CImage**>(nullptr)) == kHeight;
      scanner->SetPreviewImage(nullptr);
      if (!whole) seconds = -1;
    }
  }
  s.Play("close\n");
  s.Disable();
  return seconds;
}

}  // namespace

int main() {
  const std::string root = KoraBenchMirrorRoot(KORA_BENCH_BUILD_ROOT, "kora-ui-bench");
  if (root.empty()) return 1;
  setenv("KORA_ROOT", root.c_str(), 1);
  CFBundleRef bundle = KoraBenchFrameworkBundle(root, KORA_BENCH_FRAMEWORK);
  int result = 1;
  {
    Session s;
    const bool set = s.IsOpen() && s.SetGlass();
    // The first of each calibrates or fills the caches; it is not counted. A preview through the
    // window leaves a kept preview that later openings show, so those come last.
    const bool warm = set && OpenWithout(s) >= 0 && OpenWith(s) >= 0 && PreviewAlone(s) >= 0;
    const double without = warm ? Best([&] { return OpenWithout(s); }) : -1;
    const double with = warm ? Best([&] { return OpenWith(s); }) : -1;
    const double alone = warm ? Best([&] { return PreviewAlone(s); }) : -1;
    const double through = warm && PreviewWith(s) >= 0 ? Best([&] { return PreviewWith(s); }) : -1;
    if (without >= 0 && with >= 0 && alone >= 0 && through >= 0) {
      std::printf("opening and closing a session: with the user interface %.3f s, without %.3f s (best of %d)\n",
                  with, without, kRuns);
      std::printf("the user interface adds %.3f s (goal <= 0.3 s), ratio with / without = %.2f\n", with - without,
                  with / without);
      std::printf("a preview of the whole glass at 75 dpi (%d x %d): through the window %.3f s, "
                  "by the scanner object alone %.3f s\n",
                  kWidth, kHeight, through, alone);
      // The progress window holds its full bar for half a second before it goes.
      const double heldBar = 30.0 / 60.0;
      std::printf("ratio preview through the window / the preview alone = %.2f (goal <= 1.2); %.2f without the %.1f s "
                  "the progress window holds its full bar\n",
                  through / alone, (through - heldBar) / alone, heldBar);
      result = 0;
    } else {
      std::fprintf(stderr, "ui_bench: a session failed\n");
    }
  }
  if (bundle) CFRelease(bundle);
  std::filesystem::remove_all(root);
  return result;
}
