// Scope objects that save and restore the current graphics port and device.
#pragma once
#include "Quickdraw.h"

class StGrafPortSaver {
 public:
  StGrafPortSaver() { GetPort(&mSaved); }
  explicit StGrafPortSaver(GrafPtr port) {
    GetPort(&mSaved);
    if (port) SetPort(port);
  }
  ~StGrafPortSaver() { SetPort(mSaved); }
  StGrafPortSaver(const StGrafPortSaver&) = delete;
  StGrafPortSaver& operator=(const StGrafPortSaver&) = delete;

 private:
  GrafPtr mSaved = nullptr;
};

class StGDeviceSaver {
 public:
  explicit StGDeviceSaver(GDHandle device = nullptr) : mSaved(GetGDevice()) {
    if (device) SetGDevice(device);
  }
  ~StGDeviceSaver() { SetGDevice(mSaved); }
  StGDeviceSaver(const StGDeviceSaver&) = delete;
  StGDeviceSaver& operator=(const StGDeviceSaver&) = delete;

 private:
  GDHandle mSaved;
};

// Saves and restores the pen, the fore and back colours and the back pattern of the current port.
class StColorPenState {
 public:
  StColorPenState() {
    GetPenState(&mPen);
    GetForeColor(&mFore);
    GetBackColor(&mBack);
    GetBackPat(&mBackPat);
  }
  ~StColorPenState() {
    SetPenState(&mPen);
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
    BackPat(&mBackPat);
  }
  StColorPenState(const StColorPenState&) = delete;
  StColorPenState& operator=(const StColorPenState&) = delete;
  static void Normalize() {
    PenNormal();
    RGBColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    Pattern p;
    BackPat(GetQDGlobalsWhite(&p));
  }

 private:
  PenState mPen;
  RGBColor mFore, mBack;
  Pattern mBackPat;
};

// Saves and restores the current port's clip (a rectangle here).
class StClipRgnState {
 public:
  StClipRgnState() { GetClipRect(&mClip); }
  explicit StClipRgnState(const Rect& clip) {
    GetClipRect(&mClip);
    ClipRect(&clip);
  }
  ~StClipRgnState() { ClipRect(&mClip); }
  StClipRgnState(const StClipRgnState&) = delete;
  StClipRgnState& operator=(const StClipRgnState&) = delete;

 private:
  Rect mClip;
};

// Owns a region: disposed at the end of the scope unless released to a caller.
class StRegion {
 public:
  StRegion() : mRgn(NewRgn()) {}
  explicit StRegion(RgnHandle adopted) : mRgn(adopted) {}
  ~StRegion() { DisposeRgn(mRgn); }
  StRegion(const StRegion&) = delete;
  StRegion& operator=(const StRegion&) = delete;
  operator RgnHandle() const { return mRgn; }
  RgnHandle Release() {
    RgnHandle r = mRgn;
    mRgn = nullptr;
    return r;
  }

 private:
  RgnHandle mRgn;
};

// Saves the current port's clip region and puts it back at the end of the scope.
class StClipRegionSaver {
 public:
  StClipRegionSaver() { GetClip(mSaved); }
  ~StClipRegionSaver() { SetClip(mSaved); }
  StClipRegionSaver(const StClipRegionSaver&) = delete;
  StClipRegionSaver& operator=(const StClipRegionSaver&) = delete;
  RgnHandle Saved() const { return mSaved; }

 private:
  StRegion mSaved;
};

// Saves and restores the current port's font, size, style and text mode.
class StTextState {
 public:
  StTextState() {
    GrafPtr port = nullptr;
    GetPort(&port);
    mFont = GetPortTextFont(port);
    mSize = GetPortTextSize(port);
    mFace = GetPortTextFace(port);
    mMode = GetPortTextMode(port);
  }
  ~StTextState() {
    TextFont(mFont);
    TextSize(mSize);
    TextFace(mFace);
    TextMode(mMode);
  }
  StTextState(const StTextState&) = delete;
  StTextState& operator=(const StTextState&) = delete;

 private:
  SInt16 mFont, mSize, mMode;
  Style mFace;
};

// Everything of the port that drawing code changes: pen, colours, clip and text.
class StColorPortState {
 public:
  explicit StColorPortState(GrafPtr port = nullptr) : mPort(port) {}
  StColorPortState(const StColorPortState&) = delete;
  StColorPortState& operator=(const StColorPortState&) = delete;

 private:
  StGrafPortSaver mPort;
  StColorPenState mPen;
  StClipRgnState mClip;
  StTextState mText;
};
