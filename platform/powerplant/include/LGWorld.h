// The class library's offscreen world: a QuickDraw offscreen of its own, drawn into between
// BeginDrawing and EndDrawing and copied into other ports with CopyImage. Construction throws
// the QuickDraw error when the offscreen cannot be made.
#pragma once
#include "Quickdraw.h"
#include "UException.h"

class LGWorld {
 public:
  // A background colour, when given, fills the new offscreen.
  explicit LGWorld(const Rect& bounds, SInt16 pixelDepth = 0, GWorldFlags flags = 0, CTabHandle colorTable = nullptr,
                   GDHandle device = nullptr, RGBColor* backColor = nullptr);
  virtual ~LGWorld();
  LGWorld(const LGWorld&) = delete;
  LGWorld& operator=(const LGWorld&) = delete;

  GWorldPtr GetMacGWorld() const { return mMacGWorld; }
  void GetBounds(Rect& bounds) const { bounds = mBounds; }
  SInt16 GetPixelDepth() const;

  // Makes the offscreen the current port (saving the previous one); false when its pixels
  // cannot be locked, and nothing changes then.
  bool BeginDrawing();
  void EndDrawing();
  void CopyImage(GrafPtr destPort, const Rect& destRect, SInt16 xferMode = srcCopy,
                 RgnHandle maskRegion = nullptr) const;

 private:
  GWorldPtr mMacGWorld = nullptr;
  Rect mBounds;
  CGrafPtr mSavePort = nullptr;
  GDHandle mSaveDevice = nullptr;
  bool mDrawing = false;
};
