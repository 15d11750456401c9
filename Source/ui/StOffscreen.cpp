/*
 * Redirects drawing into an offscreen world between constructor and destructor. The constructor
 * saves the port and device, makes the world and makes it current; the destructor goes back to the
 * saved port, copies the pixels there and frees the world.
 */
#include "StOffscreen.h"

#include "Appearance.h"
#include "MacWindows.h"
#include "UException.h"

namespace {

// The rectangle in global coordinates when the current port is a window's.
Rect ToGlobal(Rect r) {
  GrafPtr port = nullptr;
  GetPort(&port);
  Rect content;
  if (WindowRef window = port ? GetWindowFromPort(port) : nullptr;
      window && GetWindowBounds(window, kWindowContentRgn, &content) == noErr) {
    // With window content at top 100, left 50, a rectangle starting at top 10, left 20 moves to
    // top 110, left 70.
    r = {SInt16(r.top + content.top), SInt16(r.left + content.left), SInt16(r.bottom + content.top),
         SInt16(r.right + content.left)};
  }
  return r;
}

}  // namespace

StOffscreen::StOffscreen(const Rect& rect, short depth, CTabHandle table, GDHandle device, RGBColor* backColor,
                         short transferMode)
    : mRect(rect), mTransferMode(transferMode) {
  GetGWorld(&mSavedPort, &mSavedDevice);
  const Rect worldRect = depth == 0 ? ToGlobal(rect) : rect;
  GWorldPtr world = nullptr;
  QDErr err = NewGWorld(&world, depth, &worldRect, table, device, useTempMem);
  // Temporary memory may be refused, so the application heap is tried before giving up.
  if (err != noErr || !world) err = NewGWorld(&world, depth, &worldRect, table, device, 0);
  ThrowIfOSErr_(err);
  if (!world) Throw_(err_NilPointer);

  ThemeDrawingState theme = nullptr;
  // Read while the caller's port is still current; after SetGWorld it would describe the new
  // world.
  if (!backColor) GetThemeDrawingState(&theme);
  SetGWorld(world, nullptr);
  // Gives the world's top left the caller's coordinates, so one mRect serves both sides of
  // CopyBits.
  SetOrigin(rect.left, rect.top);
  ClipRect(&rect);
  LockPixels(GetGWorldPixMap(world));
  if (backColor)
    RGBBackColor(backColor);
  else
    SetThemeDrawingState(theme, true);
  EraseRect(&rect);
  mGWorld = world;
}

StOffscreen::~StOffscreen() {
  SetGWorld(mSavedPort, mSavedDevice);
  if (!mGWorld) return;
  {
    // CopyBits colours its pixels through the port's colours: black on white copies them as
    // they are.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    const RGBColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    CopyBits(GetPortBitMapForCopyBits(mGWorld), GetPortBitMapForCopyBits(mSavedPort), &mRect, &mRect, mTransferMode,
             nullptr);
    RGBForeColor(&fore);
    RGBBackColor(&back);
  }
  UnlockPixels(GetGWorldPixMap(mGWorld));
  DisposeGWorld(mGWorld);
}
