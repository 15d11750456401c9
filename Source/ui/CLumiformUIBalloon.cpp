// The help tags of the main window's panes whose meaning follows the window's state: the Mode
// and Zoom buttons by their titles, the crop buttons by the multiple-crop text, dust removal
// and the purpose menu by the light path.
#include <algorithm>

#include "CCapMgr.h"
#include "CLumiformUI.h"
#include "CScanner.h"
#include "Resources.h"
#include "UUI.h"

namespace {

constexpr SInt16 kWindowStrings = 17001;
constexpr SInt16 kZoomTitle = 9, kSimpleModeTitle = 11, kMultipleCropText = 15;

bool PaneTextIs(LView* window, PaneIDT pane, SInt16 item) {
  Str255 text, expected;
  UUI::GetDescriptor(window, pane, text);
  GetIndString(expected, kWindowStrings, item);
  return text[0] == expected[0] && std::equal(text + 1, text + 1 + text[0], expected + 1);
}

bool IsFilm() { return CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) != 0; }

// The text a state-dependent pane shows now; false for any other pane.
bool StateTip(LView* window, UInt32 pane, SInt16& list, SInt16& index) {
  auto pick = [&](bool first, SInt16 l1, SInt16 i1, SInt16 l2, SInt16 i2) {
    list = first ? l1 : l2;
    index = first ? i1 : i2;
    return true;
  };
  switch (pane) {
    case FOUR_CHAR("Mode"): return pick(PaneTextIs(window, pane, kSimpleModeTitle), 16101, 7, 16103, 12);
    case FOUR_CHAR("ZomB"): return pick(PaneTextIs(window, pane, kZoomTitle), 16100, 6, 16100, 7);
    case FOUR_CHAR("MuCp"):
      return pick(PaneTextIs(window, FOUR_CHAR("aMul"), kMultipleCropText), 16103, 10, 16103, 14);
    case FOUR_CHAR("RsMc"):
      return pick(PaneTextIs(window, FOUR_CHAR("aMul"), kMultipleCropText), 16103, 11, 16103, 15);
    case FOUR_CHAR("aReD"): return pick(IsFilm(), 16106, 6, 16106, 5);
    case FOUR_CHAR("sPps"): return pick(IsFilm(), 16101, 10, 16101, 9);
    default: return false;
  }
}

}  // namespace

Boolean CLumiformUI::GetBalloonStrByPaneID(SBalloonTip* tip) {
  SInt16 list = 0, index = 0;
  if (!tip || !StateTip(this, tip->pane, list, index)) return true;
  tip->list = list;
  tip->index = index;
  return false;
}

Boolean CLumiformUI::GetBalloonConfirmStrByPaneID(SBalloonTip* tip) {
  SInt16 list = 0, index = 0;
  if (!tip || !StateTip(this, tip->pane, list, index)) return true;
  return tip->list == list && tip->index == index;
}

Boolean CLumiformUI::GetIgnoreBalloonByPaneID(long paneID) {
  switch (UInt32(paneID)) {
    case FOUR_CHAR("ExAd"):
    case FOUR_CHAR("AExp"):
    case FOUR_CHAR("CaES"):
    case FOUR_CHAR("adEx"): return CScanner::GetDeviceType(EDeviceType(2)) != 0;
    case FOUR_CHAR("svAG"):
    case FOUR_CHAR("aHim"): return false;
    default: return true;
  }
}
