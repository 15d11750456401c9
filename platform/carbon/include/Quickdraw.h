// QuickDraw stand-in: the current port, the current device and the cursor; offscreen worlds
// whose pixel maps are real pixel buffers, colour tables, CopyBits between pixel maps, and
// picture recording that produces PICT version 2 data. Windows own a port each
// (MacWindows.h), without pixels: the screen has one port and one device and shows nothing.
//
// Pixel layouts in memory: 1, 2, 4 and 8 bits indexed through the pixel map's colour table,
// most significant bits first; 16 bits a big-endian x1-5-5-5 word; 32 bits a spare byte, then
// red, green and blue. A port's clip is a rectangle or a region; every drawing call and
// CopyBits keep inside it (CopyBits ignores its own mask region).
#pragma once
#include "MacTypes.h"

struct OpaqueGrafPtr;
typedef OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef CGrafPtr GWorldPtr;
struct OpaqueGDHandle;
typedef OpaqueGDHandle* GDHandle;
struct OpaqueRgnHandle;
typedef OpaqueRgnHandle* RgnHandle;

struct Cursor {
  UInt16 data[16];
  UInt16 mask[16];
  Point hotSpot;
};

struct Pattern {
  UInt8 pat[8];
};

typedef Cursor* CursPtr;
typedef CursPtr* CursHandle;
typedef Pattern* PatPtr;
typedef PatPtr* PatHandle;

typedef UInt8 Style;
constexpr Style normal = 0;
constexpr Style bold = 1;
constexpr Style italic = 2;
constexpr Style underline = 4;
constexpr Style condense = 32;
constexpr Style extend = 64;

struct PenState {
  Point pnLoc;
  Point pnSize;
  SInt16 pnMode;
  Pattern pnPat;
};

struct FontInfo {
  SInt16 ascent;
  SInt16 descent;
  SInt16 widMax;
  SInt16 leading;
};

typedef SInt16 TruncCode;
constexpr TruncCode truncEnd = 0;
constexpr TruncCode truncMiddle = 0x4000;

constexpr SInt16 patCopy = 8;
constexpr SInt16 patOr = 9;
constexpr SInt16 patXor = 10;
constexpr SInt16 patBic = 11;
// Blends the pen's colour with what is there, weighted per component by the port's op colour:
// each component becomes (pen x w + there x (65535 - w) + 32767) / 65535, w the op colour's
// component, so black at w = 0x6666 leaves 60 % of what was there.
constexpr SInt16 blend = 32;
// Keeps, per component, the larger of the pen's colour and what is there.
constexpr SInt16 addMax = 37;

struct RGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;
};

struct ColorSpec {
  SInt16 value;
  RGBColor rgb;
};

struct ColorTable {
  SInt32 ctSeed;
  SInt16 ctFlags;  // 0x8000: entries are in index order
  SInt16 ctSize;   // entries - 1
  ColorSpec ctTable[1];
};
typedef ColorTable* CTabPtr;
typedef CTabPtr* CTabHandle;

struct BitMap {
  Ptr baseAddr;
  SInt16 rowBytes;  // the top bit is set when the map is a PixMap
  Rect bounds;
};

struct PixMap {
  Ptr baseAddr;
  SInt16 rowBytes;  // 0x8000 | row bytes (below 0x4000)
  Rect bounds;
  SInt16 pmVersion;
  SInt16 packType;
  SInt32 packSize;
  Fixed hRes;
  Fixed vRes;
  SInt16 pixelType;  // 0 indexed, 16 direct RGB
  SInt16 pixelSize;
  SInt16 cmpCount;
  SInt16 cmpSize;
  OSType pixelFormat;
  CTabHandle pmTable;
  void* pmExt;
};
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

struct Picture {
  SInt16 picSize;  // the handle holds the picture as recorded: these fields are big-endian
  Rect picFrame;
};
typedef Picture* PicPtr;
typedef PicPtr* PicHandle;

struct OpenCPicParams {
  Rect srcRect;
  Fixed hRes;
  Fixed vRes;
  SInt16 version;  // -2: extended version 2
  SInt16 reserved1;
  SInt32 reserved2;
};

typedef void (*QDBitsProcPtr)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
                              RgnHandle maskRgn);
typedef void (*QDPutPicProcPtr)(const void* dataPtr, SInt16 byteCount);
typedef void (*QDGetPicProcPtr)(void* dataPtr, SInt16 byteCount);
typedef QDBitsProcPtr QDBitsUPP;
typedef QDPutPicProcPtr QDPutPicUPP;
typedef QDGetPicProcPtr QDGetPicUPP;
inline QDBitsUPP NewQDBitsUPP(QDBitsProcPtr p) { return p; }
inline QDPutPicUPP NewQDPutPicUPP(QDPutPicProcPtr p) { return p; }
inline void DisposeQDBitsUPP(QDBitsUPP) {}
inline void DisposeQDPutPicUPP(QDPutPicUPP) {}

// The drawing procedures of a colour port; only bitsProc and putPicProc are called here.
struct CQDProcs {
  void* textProc;
  void* lineProc;
  void* rectProc;
  void* rRectProc;
  void* ovalProc;
  void* arcProc;
  void* polyProc;
  void* rgnProc;
  QDBitsUPP bitsProc;
  void* commentProc;
  void* txMeasProc;
  QDGetPicUPP getPicProc;
  QDPutPicUPP putPicProc;
  void* opcodeProc;
  void* newProc1;
  void* glyphsProc;
  void* printerStatusProc;
  void* newProc4;
  void* newProc5;
  void* newProc6;
};

typedef UInt32 GWorldFlags;
typedef SInt16 QDErr;

constexpr GWorldFlags pixPurge = 1u << 0;
constexpr GWorldFlags noNewDevice = 1u << 1;
constexpr GWorldFlags useTempMem = 1u << 2;
constexpr GWorldFlags keepLocal = 1u << 3;

constexpr SInt16 srcCopy = 0;
constexpr SInt16 srcOr = 1;
constexpr SInt16 srcXor = 2;
constexpr SInt16 srcBic = 3;
constexpr SInt16 ditherCopy = 64;

constexpr SInt16 RGBDirect = 16;
constexpr OSErr cDepthErr = -157;

extern "C" {
KORA_EXPORT void GetPort(GrafPtr* port);
KORA_EXPORT void SetPort(GrafPtr port);
KORA_EXPORT GDHandle GetGDevice(void);
KORA_EXPORT void SetGDevice(GDHandle device);
KORA_EXPORT GDHandle GetMainDevice(void);
// The device's pixel map; its bounds are the device's rectangle in global coordinates (the
// main screen's, KoraSetScreenBounds; an empty one for the other device). No pixels.
KORA_EXPORT PixMapHandle GetGDevPixMap(GDHandle device);
KORA_EXPORT void InitCursor(void);
KORA_EXPORT void SetCursor(const Cursor* cursor);
KORA_EXPORT const Cursor* GetQDGlobalsArrow(Cursor* arrow);
// A cursor or a pattern of the resource chain ('CURS', 'PAT '), null when it is missing. The
// cursor last set is remembered by its resource id (KoraCursorID).
KORA_EXPORT CursHandle GetCursor(SInt16 cursorID);
KORA_EXPORT PatHandle GetPattern(SInt16 patternID);

// Offscreen worlds. A depth of 0 means 32. Pixels start cleared (index 0, or black).
KORA_EXPORT QDErr NewGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                            CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
KORA_EXPORT void DisposeGWorld(GWorldPtr offscreenGWorld);
KORA_EXPORT void GetGWorld(CGrafPtr* port, GDHandle* gdh);
KORA_EXPORT void SetGWorld(CGrafPtr port, GDHandle gdh);
KORA_EXPORT PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
KORA_EXPORT Boolean LockPixels(PixMapHandle pm);
KORA_EXPORT void UnlockPixels(PixMapHandle pm);
KORA_EXPORT Ptr GetPixBaseAddr(PixMapHandle pm);
KORA_EXPORT SInt32 GetPixRowBytes(PixMapHandle pm);  // without the flag bits
KORA_EXPORT SInt16 GetPixDepth(PixMapHandle pm);
KORA_EXPORT Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
// Test hook: NewGWorld refuses worlds in temporary memory (useTempMem) while set.
KORA_EXPORT void KoraRefuseTempMemGWorlds(Boolean refuse);

// Ports.
KORA_EXPORT CGrafPtr CreateNewPort(void);
KORA_EXPORT void DisposePort(CGrafPtr port);
KORA_EXPORT Rect* GetPortBounds(CGrafPtr port, Rect* rect);
KORA_EXPORT PixMapHandle GetPortPixMap(CGrafPtr port);
KORA_EXPORT const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
KORA_EXPORT void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs);
KORA_EXPORT CQDProcs* GetPortGrafProcs(CGrafPtr port);
KORA_EXPORT void SetStdCProcs(CQDProcs* procs);
// Moves the current port's coordinates so that its top left is (h, v); the clip and the pen
// stay where they are in the new coordinates.
KORA_EXPORT void SetOrigin(SInt16 h, SInt16 v);
// Sends the port's drawing to the screen (the whole port without a region); counted.
KORA_EXPORT OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
KORA_EXPORT long KoraPortFlushCount(CGrafPtr port);
KORA_EXPORT void ClipRect(const Rect* r);  // of the current port
KORA_EXPORT void SetClip(RgnHandle rgn);   // a copy of the region
KORA_EXPORT void GetClip(RgnHandle rgn);
KORA_EXPORT void RGBForeColor(const RGBColor* color);
KORA_EXPORT void RGBBackColor(const RGBColor* color);
KORA_EXPORT void GetForeColor(RGBColor* color);
KORA_EXPORT void GetBackColor(RGBColor* color);
// The weight of the blend mode (0: nothing changes, 0xFFFF: the pen's colour).
KORA_EXPORT void OpColor(const RGBColor* color);
KORA_EXPORT void GetPortOpColor(CGrafPtr port, RGBColor* color);
KORA_EXPORT void EraseRect(const Rect* r);  // fills with the back colour
KORA_EXPORT void PaintRect(const Rect* r);  // fills with the fore colour

// Colour tables.
KORA_EXPORT SInt32 GetCTSeed(void);
KORA_EXPORT void DisposeCTable(CTabHandle cTable);

// Copies pixels, scaling the source rectangle onto the destination one; drawing into the
// current port goes through its bits procedure and is recorded when a picture is open there.
// Every mode copies.
KORA_EXPORT void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
                          SInt16 mode, RgnHandle maskRgn);
KORA_EXPORT void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
                         RgnHandle maskRgn);

// Pictures, recorded on the current port. The put-picture procedure of the port's procedures
// receives the picture after its size and frame, record by record; it is handed the records
// as they come and keeps them on even offsets itself. Without one (or with StdPutPic) the
// picture is kept in its handle, padded.
KORA_EXPORT PicHandle OpenCPicture(const OpenCPicParams* newHeader);
KORA_EXPORT void ClosePicture(void);
KORA_EXPORT void KillPicture(PicHandle picture);
KORA_EXPORT Rect* QDGetPictureBounds(PicHandle picture, Rect* outRect);
KORA_EXPORT void StdPutPic(const void* dataPtr, SInt16 byteCount);

// The pen (size, pattern, mode; it hangs below and right of its position), lines and frames.
// PaintRect fills with the pen's pattern and mode (copy, or, xor, bic, blend), EraseRect with the
// back pattern.
KORA_EXPORT void PenSize(SInt16 width, SInt16 height);
KORA_EXPORT void PenPat(const Pattern* pat);
KORA_EXPORT void PenMode(SInt16 mode);
KORA_EXPORT void PenNormal(void);
KORA_EXPORT void GetPenState(PenState* state);
KORA_EXPORT void SetPenState(const PenState* state);
KORA_EXPORT void GetPen(Point* pt);
KORA_EXPORT void MoveTo(SInt16 h, SInt16 v);
KORA_EXPORT void Move(SInt16 dh, SInt16 dv);
KORA_EXPORT void LineTo(SInt16 h, SInt16 v);
KORA_EXPORT void Line(SInt16 dh, SInt16 dv);
KORA_EXPORT void FrameRect(const Rect* r);
KORA_EXPORT void BackPat(const Pattern* pat);
KORA_EXPORT void GetBackPat(Pattern* pat);
KORA_EXPORT Pattern* GetQDGlobalsBlack(Pattern* pat);
KORA_EXPORT Pattern* GetQDGlobalsWhite(Pattern* pat);
KORA_EXPORT Pattern* GetQDGlobalsGray(Pattern* pat);
KORA_EXPORT void GetClipRect(Rect* r);  // the current port's clip
// One pixel of the current port in the colour, inside its clip, whatever the pen's mode.
KORA_EXPORT void SetCPixel(SInt16 h, SInt16 v, const RGBColor* cPix);
// Whether drawing into the port is buffered before it reaches the screen: a window's port is
// (its panes draw into the window's offscreen), an offscreen world is not.
KORA_EXPORT Boolean QDIsPortBuffered(CGrafPtr port);

// Text in the one built-in bitmap font: every font and size draws it, 6 pixels a character
// (7 in bold), 8 above the baseline and 2 below. Text is drawn in the fore colour at the pen,
// which moves on by the text's width.
KORA_EXPORT void TextFont(SInt16 font);
KORA_EXPORT void TextSize(SInt16 size);
KORA_EXPORT void TextFace(Style face);
KORA_EXPORT void TextMode(SInt16 mode);
KORA_EXPORT SInt16 GetPortTextFont(CGrafPtr port);
KORA_EXPORT SInt16 GetPortTextSize(CGrafPtr port);
KORA_EXPORT Style GetPortTextFace(CGrafPtr port);
KORA_EXPORT SInt16 GetPortTextMode(CGrafPtr port);
KORA_EXPORT void GetFontInfo(FontInfo* info);
KORA_EXPORT SInt16 CharWidth(SInt16 ch);
KORA_EXPORT SInt16 StringWidth(ConstStr255Param s);
KORA_EXPORT SInt16 TextWidth(const void* text, SInt16 firstByte, SInt16 byteCount);
KORA_EXPORT void DrawChar(SInt16 ch);
KORA_EXPORT void DrawString(ConstStr255Param s);
KORA_EXPORT void DrawText(const void* text, SInt16 firstByte, SInt16 byteCount);
// Shortens the string to the width with an ellipsis (0xC9) at its end or middle; 1 when it
// was shortened.
KORA_EXPORT SInt16 TruncString(SInt16 width, Str255 theString, TruncCode truncWhere);
// Where the line of text from textStart breaks within *textWidth (16.16) pixels: after the last
// word that fits (smBreakWord), inside a word too wide (smBreakChar), or nowhere, the rest
// fitting (smBreakOverflow, *textWidth lessened by its width). *textOffset, nonzero at the
// start of a line, becomes the offset of the break.
enum StyledLineBreakCode : SInt8 { smBreakWord = 0, smBreakChar = 1, smBreakOverflow = 2 };
KORA_EXPORT StyledLineBreakCode StyledLineBreak(Ptr textPtr, SInt32 textLen, SInt32 textStart, SInt32 textEnd,
                                                SInt32 flags, Fixed* textWidth, SInt32* textOffset);

// Rectangles: a point is inside when left <= h < right and top <= v < bottom; an empty
// intersection is the empty rectangle (0, 0, 0, 0) and answers false.
KORA_EXPORT Boolean PtInRect(Point pt, const Rect* r);
KORA_EXPORT Boolean EmptyRect(const Rect* r);
KORA_EXPORT Boolean EqualRect(const Rect* a, const Rect* b);
KORA_EXPORT Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
KORA_EXPORT void UnionRect(const Rect* a, const Rect* b, Rect* dst);
KORA_EXPORT void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
KORA_EXPORT void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
KORA_EXPORT void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);

// Regions, kept as the set of pixels they cover inside their bounds (a bitmap form). A
// region's bounds shrink to what it covers; an empty region has empty bounds at (0, 0).
KORA_EXPORT RgnHandle NewRgn(void);
KORA_EXPORT void DisposeRgn(RgnHandle rgn);
KORA_EXPORT void CopyRgn(RgnHandle src, RgnHandle dst);
KORA_EXPORT void SetEmptyRgn(RgnHandle rgn);
KORA_EXPORT void RectRgn(RgnHandle rgn, const Rect* r);
KORA_EXPORT void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
KORA_EXPORT void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
KORA_EXPORT void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
KORA_EXPORT void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
KORA_EXPORT Boolean EmptyRgn(RgnHandle rgn);
KORA_EXPORT Boolean PtInRgn(Point pt, RgnHandle rgn);
KORA_EXPORT Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
// Between OpenRgn and CloseRgn the lines drawn with LineTo and Line are recorded as the
// edges of a polygon (drawing nothing); CloseRgn makes the region the edges enclose (even-odd).
KORA_EXPORT void OpenRgn(void);
KORA_EXPORT void CloseRgn(RgnHandle dst);
// The oval in the rectangle: the pixels whose centres lie inside the ellipse through the
// middles of the rectangle's sides. While a region is open the oval joins it (even-odd with
// the edges and the other ovals), drawing nothing; otherwise the pixels of the oval with a
// neighbour outside it are painted with the pen's pattern and mode.
KORA_EXPORT void FrameOval(const Rect* r);
// The window waits for an update of the region's bounds.
KORA_EXPORT void InvalWindowRgn(struct OpaqueWindowPtr* window, RgnHandle rgn);
// The set pixels of a 1-bit map (most significant bit first) in the map's coordinates.
KORA_EXPORT OSErr BitMapToRegion(RgnHandle rgn, const BitMap* bits);

// Copies the source onto the destination through a deep mask of the same size as the source:
// black mask pixels give the source, white ones keep the destination, greys blend each colour
// component; only pixels inside maskRgn (destination coordinates) change when it is given.
KORA_EXPORT void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, SInt16 mode,
                              RgnHandle maskRgn);

// Pictures of the resource chain ('PICT'), and their playback into the current port: the
// CopyBits records of a version 2 picture are drawn, scaled from the frame onto the rectangle.
KORA_EXPORT PicHandle GetPicture(SInt16 pictureID);
KORA_EXPORT void DrawPicture(PicHandle picture, const Rect* dstRect);

// Test hooks: the screen's port, a second device to make current, whether the arrow shows,
// and the ports and offscreens that exist.
KORA_EXPORT GrafPtr KoraScreenPort(void);
KORA_EXPORT GDHandle KoraOtherDevice(void);
KORA_EXPORT Boolean KoraCursorIsArrow(void);
// The resource id of the cursor last set, 0 when it came from no cursor resource.
KORA_EXPORT SInt16 KoraCursorID(void);
KORA_EXPORT long KoraPortCount(void);
}
