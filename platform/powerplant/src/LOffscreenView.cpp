/*
 * Draws a view's panes offscreen and copies the finished image to the port in one step, which
 * avoids flicker. Without a port or an offscreen world it draws directly.
 */
#include "LOffscreenView.h"

#include <memory>

#include "LGWorld.h"

void LOffscreenView::Draw(RgnHandle region) {
  if (!SubPanesShow()) return;
  Rect frame;
  CalcPortFrameRect(frame);
  GrafPtr port = nullptr;
  GetPort(&port);
  std::unique_ptr<LGWorld> world;
  try {
    // The world takes the frame's port coordinates as its bounds, so panes draw at their usual
    // positions.
    world = std::make_unique<LGWorld>(frame);
  } catch (const LException&) {
  }
  if (!port || !world || !world->BeginDrawing()) return LView::Draw(region);
  // What lies below the view shows where its panes leave the frame alone.
  CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(world->GetMacGWorld()), &frame, &frame, srcCopy,
           nullptr);
  LView::Draw(region);
  world->EndDrawing();
  Rect savedClip, revealed;
  GetClipRect(&savedClip);
  // The copy is clipped to the part that the superviews leave visible.
  CalcRevealedRect(revealed);
  ClipRect(&revealed);
  world->CopyImage(port, frame);
  ClipRect(&savedClip);
}
