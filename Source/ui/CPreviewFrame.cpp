/*
 * Paints the frame from outside in: bevel or flat edge, border line, grey interior, then the
 * picture's border and shadow. The look depends on being active and enabled together, so a change
 * of one asks for a redraw only while the other holds. Colours come from entries of a shared ramp.
 */
#include "CPreviewFrame.h"

#include "Appearance.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"

namespace {

void ForeIn(UInt8 entry) {
  const RGBColor c = UGAColorRamp::GetColor(entry);
  RGBForeColor(&c);
}

// A negative distance grows the rectangle, as the picture's border below needs.
Rect Inset(const Rect& r, SInt16 d) {
  return {SInt16(r.top + d), SInt16(r.left + d), SInt16(r.bottom - d), SInt16(r.right - d)};
}

}  // namespace

void CPreviewFrame::ApplyForeAndBackColors() const {
  SetThemeBackground(kThemeBrushWhite, 32, true);
  const RGBColor black = UGAColorRamp::GetBlackColor(), back = UGAColorRamp::GetColor(5);
  RGBForeColor(&black);
  RGBBackColor(&back);
}

void CPreviewFrame::GetForeAndBackColors(RGBColor* fore, RGBColor* back) const {
  // Either pointer may be null. The colours must stay those that ApplyForeAndBackColors sets.
  if (fore) *fore = UGAColorRamp::GetBlackColor();
  if (back) *back = UGAColorRamp::GetColor(5);
}

void CPreviewFrame::ActivateSelf() {
  if (IsEnabled()) Refresh();
}

void CPreviewFrame::DeactivateSelf() {
  if (IsEnabled()) Refresh();
}

void CPreviewFrame::EnableSelf() {
  if (IsActive()) Refresh();
}

void CPreviewFrame::DisableSelf() {
  if (IsActive()) Refresh();
}

void CPreviewFrame::DrawSelf() {
  StColorPenState pen;
  StColorPenState::Normalize();
  Rect f;
  CalcLocalFrameRect(f);
  const SInt16 l = f.left, t = f.top, r = f.right, b = f.bottom;

  UInt8 border = 13;
  if (IsActive() && IsEnabled()) {
    ForeIn(7);
    // The pen hangs below and right of its point, so r - 1 and b - 1 are the last pixels inside.
    // The two strokes stop short of the top right and bottom left corners, which get a colour of
    // their own.
    MoveTo(l, SInt16(b - 2));
    LineTo(l, t);
    LineTo(SInt16(r - 2), t);
    ForeIn(0);
    MoveTo(SInt16(l + 1), SInt16(b - 1));
    LineTo(SInt16(r - 1), SInt16(b - 1));
    LineTo(SInt16(r - 1), SInt16(t + 1));
    const RGBColor corner = UGAColorRamp::GetColor(4);
    SetCPixel(SInt16(r - 1), t, &corner);
    SetCPixel(l, SInt16(b - 1), &corner);
  } else {
    {
      // Erases the outer ring in the superview's colours, so it merges with what lies around; the
      // inner scope restores the port's colours before the border is drawn.
      StColorPenState colours;
      if (LView* super = GetSuperView()) super->ApplyForeAndBackColors();
      const Rect ring[4] = {{t, l, SInt16(t + 1), r},
                            {SInt16(b - 1), l, b, r},
                            {t, l, b, SInt16(l + 1)},
                            {t, SInt16(r - 1), b, r}};
      for (const Rect& edge : ring) EraseRect(&edge);
    }
    border = 10;
  }

  ForeIn(border);
  const Rect outline = Inset(f, 1);
  FrameRect(&outline);
  const Rect interior = Inset(f, 2);

  // The interior leaves the picture's visible panes alone: they draw over it themselves.
  LPane* picture = FindPaneByID(kPicturePane);
  {
    RgnHandle saved = NewRgn();
    RgnHandle clip = NewRgn();
    GetClip(saved);
    GetClip(clip);
    // A missing picture pane, or one that is no view, cuts nothing and the whole interior is
    // painted.
    if (auto* holder = dynamic_cast<LView*>(picture)) {
      RgnHandle cut = NewRgn();
      for (LPane* sub : holder->GetSubPanes()) {
        if (!sub->IsVisible()) continue;
        Rect sf;
        sub->CalcPortFrameRect(sf);
        RectRgn(cut, &sf);
        DiffRgn(clip, cut, clip);
      }
      DisposeRgn(cut);
    }
    SetClip(clip);
    ForeIn(5);
    PaintRect(&interior);
    SetClip(saved);
    DisposeRgn(clip);
    DisposeRgn(saved);
  }

  LPane* scroller = FindPaneByID(kScrollerPane);
  if (picture && scroller && scroller->IsVisible()) {
    Rect pf;
    picture->CalcPortFrameRect(pf);
    const Rect g = Inset(pf, -1);
    ForeIn(border);
    FrameRect(&g);
    ForeIn(7);
    // The shadow begins just outside the border, three pixels thick and three in from the corner.
    // For a picture from 10 to 110 across, the border spans 9 to 111 and the right shadow covers
    // columns 111 to 113.
    PenSize(3, 3);
    MoveTo(SInt16(g.left + 3), g.bottom);
    LineTo(g.right, g.bottom);
    MoveTo(g.right, SInt16(g.top + 3));
    LineTo(g.right, g.bottom);
  }
}
