/*
 * Paints the strip's background and the shadow of each tab. A tab erases its own frame when it
 * draws, so it calls DrawShadow again afterwards; the shadow must therefore come out the same from
 * either caller. Colours are fetched from two levels up, past the tab control's own view.
 */
#include "CLFTabsButtonView.h"

#include "CLFTabsButton.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "UGraphicUtils.h"
#include "ULFDrawingUtils.h"

namespace {

const SPartsPlace& Place(ETabsParts part) { return ULFDrawingUtils::sPartsPlace[part]; }

const BitMap* PortBits() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port ? GetPortBitMapForCopyBits(port) : nullptr;
}

Rect Moved(const Rect& r, SInt16 dh, SInt16 dv) {
  return {SInt16(r.top + dv), SInt16(r.left + dh), SInt16(r.bottom + dv), SInt16(r.right + dh)};
}

// A line of shadow: a darker column or row, then a lighter one beside it.
void BlendShadowLine(const Rect& line, SInt16 dh, SInt16 dv, bool erase) {
  // Without the erase, drawing a shadow again would blend it over the earlier one.
  if (erase) EraseRect(&line);
  UGraphicUtils::BlendGraphic(line, UGAColorRamp::GetColor(11));
  const Rect next = Moved(line, dh, dv);
  if (erase) EraseRect(&next);
  UGraphicUtils::BlendGraphic(next, UGAColorRamp::GetColor(12));
}

}  // namespace

void CLFTabsButtonView::ApplyForeAndBackColors() const {
  LView* control = GetSuperView();
  if (LView* around = control ? control->GetSuperView() : nullptr) around->ApplyForeAndBackColors();
}

void CLFTabsButtonView::DrawShadow(CLFTabsButton* tab) {
  if (!tab || !tab->IsActive() || !tab->IsEnabled()) return;
  StColorPenState pen;
  // The call may come from a tab's drawing, so the strip sets up its own focus before it uses the
  // port.
  FocusDraw();
  ApplyForeAndBackColors();
  Rect f;
  tab->CalcLocalFrameRect(f);

  StRegion clip, cut;
  GetClip(clip);
  const auto& tabs = GetSubPanes();
  // The shadow reaches past the tab's frame, so the following tab's frame is cut out of the clip.
  // The last tab has no follower, and the bound written as i + 1 also holds for an empty list.
  for (size_t i = 0; i + 1 < tabs.size(); ++i)
    if (tabs[i] == tab) {
      if (auto* next = dynamic_cast<CLFTabsButton*>(tabs[i + 1])) {
        Rect nf;
        next->CalcLocalFrameRect(nf);
        RectRgn(cut, &nf);
        DiffRgn(clip, cut, clip);
      }
      break;
    }
  {
    StRegion shape(tab->CalcTabButtonRegion());
    DiffRgn(clip, shape, clip);
  }

  const RGBColor black = {0, 0, 0};
  if (!tab->IsEastTab()) {
    const SPartsPlace& s = Place(kNorthTabShadow);
    // The part hangs from its right edge, 2 pixels beyond the tab: with the frame ending at 100
    // and a part 10 wide, it covers 92 to 102.
    const Rect r = {f.top, SInt16(f.right + 2 - s.width), SInt16(f.top + s.height), SInt16(f.right + 2)};
    ULFDrawingUtils::DrawParts(kNorthTabShadow, black, PortBits(), r, srcCopy, clip);
  } else {
    StClipRegionSaver saved;
    SetClip(clip);
    const SPartsPlace& top = Place(kEastTabShadowTop);
    const Rect r1 = {f.top, SInt16(f.right + 2 - top.width), SInt16(f.top + top.height), SInt16(f.right + 2)};
    EraseRect(&r1);
    ULFDrawingUtils::DrawParts(kEastTabShadowTop, black, PortBits(), r1, srcCopy, nullptr);
    const SPartsPlace& bottom = Place(kEastTabShadowBottom);
    const Rect r2 = {SInt16(f.bottom + 2 - bottom.height), SInt16(f.right + 2 - bottom.width), SInt16(f.bottom + 2),
                     SInt16(f.right + 2)};
    EraseRect(&r2);
    ULFDrawingUtils::DrawParts(kEastTabShadowBottom, black, PortBits(), r2, srcCopy, nullptr);
    // The column below lies wholly to the right of the tab and fills the gap between the two
    // parts, so the narrower clip is no longer needed.
    SetClip(saved.Saved());
    const Rect column = {SInt16(f.top + top.height), f.right, SInt16(f.bottom - bottom.height + 2),
                         SInt16(f.right + 1)};
    BlendShadowLine(column, 1, 0, true);
  }
}

void CLFTabsButtonView::DrawSelf() {
  StColorPenState pen;
  PenNormal();
  Rect v;
  CalcLocalFrameRect(v);
  bool east = false;
  SInt16 lowest = v.top;
  Rect last = {};
  for (LPane* pane : GetSubPanes())
    if (auto* tab = dynamic_cast<CLFTabsButton*>(pane)) {
      east = tab->IsEastTab();
      tab->CalcLocalFrameRect(last);
      if (east && last.bottom > lowest) lowest = last.bottom;
    }
  ApplyForeAndBackColors();
  EraseRect(&v);
  for (LPane* pane : GetSubPanes())
    if (auto* tab = dynamic_cast<CLFTabsButton*>(pane)) DrawShadow(tab);
  // Without tabs east stays false, so the empty last rectangle is not used.
  if (east && IsEnabled() && IsActive()) {
    // The shadow runs on under the last tab, down the strip's left edge.
    UGraphicUtils::BlendGraphic({lowest, last.left, SInt16(lowest + 1), SInt16(last.left + 2)},
                                UGAColorRamp::GetColor(11));
    BlendShadowLine({SInt16(lowest + 1), v.left, v.bottom, SInt16(v.left + 1)}, 1, 0, false);
  }
}
