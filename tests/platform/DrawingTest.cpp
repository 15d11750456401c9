// The drawing, text, theme and control stand-ins and the class library's tracking, as the
// driver's windows rely on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Appearance.h"
#include "CarbonEvents.h"
#include "Controls.h"
#include "LControl.h"
#include "LDataStream.h"
#include "LGWorld.h"
#include "LListener.h"
#include "LWindow.h"

namespace {

// A white 32-bit offscreen made current for the test.
class Canvas {
 public:
  // Rect lists top, left, bottom, right, so the height goes in before the width. The pen and the
  // foreground colour are reset after BeginDrawing, because they apply to the current port.
  Canvas(SInt16 width, SInt16 height) : mWorld(Rect{0, 0, height, width}, 32, 0, nullptr, nullptr, &kWhite) {
    mWorld.BeginDrawing();
    PenNormal();
    RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
  }
  ~Canvas() { mWorld.EndDrawing(); }
  // A pixel has 4 bytes with red in the second, hence the + 1. Rows are stepped by the pixmap's
  // own row bytes, which may be more than 4 times the width. The point must lie inside the canvas.
  int Red(int x, int y) const {
    PixMapHandle pm = GetGWorldPixMap(mWorld.GetMacGWorld());
    return reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm))[y * GetPixRowBytes(pm) + x * 4 + 1];
  }
  // Pixels darker than half in a row, from x0 to x1.
  int InkInRow(int y, int x0, int x1) const {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += Red(x, y) < 128;
    return n;
  }

 private:
  static inline RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
  LGWorld mWorld;
};

TEST(Drawing, LinesAndFramesHangBelowAndRightOfThePen) {
  Canvas c(20, 20);
  PenSize(2, 1);
  MoveTo(2, 5);
  LineTo(9, 5);
  EXPECT_EQ(c.InkInRow(5, 0, 20), 9);  // 2..10: the last point's pen is 2 wide
  // The pen is 1 high, so the row below the line stays white.
  EXPECT_EQ(c.Red(2, 6), 255);
  PenNormal();
  // This covers rows 10 to 14 and columns 10 to 17, which makes (17, 14) the last corner pixel of
  // the frame.
  Rect r = {10, 10, 15, 18};
  FrameRect(&r);
  EXPECT_EQ(c.Red(10, 10), 0);
  EXPECT_EQ(c.Red(17, 14), 0);
  EXPECT_EQ(c.Red(18, 14), 255);  // the right edge is inside the rectangle
  EXPECT_EQ(c.Red(12, 12), 255);
  Pattern grey;
  PenPat(GetQDGlobalsGray(&grey));
  // Rows 0 and 1 are still untouched here, so any difference between neighbouring pixels comes
  // from the pattern.
  Rect fill = {0, 12, 2, 16};
  PaintRect(&fill);
  EXPECT_NE(c.Red(12, 0), c.Red(13, 0));  // alternate pixels
}

TEST(Drawing, TextHasFixedMetricsAndTruncatesInTheMiddle) {
  Canvas c(80, 20);
  FontInfo info;
  GetFontInfo(&info);
  EXPECT_EQ(info.ascent, 8);
  EXPECT_EQ(info.descent, 2);
  // A character is 6 wide, so five take 30; bold adds 1 to each and gives 35.
  EXPECT_EQ(StringWidth(reinterpret_cast<ConstStr255Param>("\005Hello")), 30);
  TextFace(bold);
  EXPECT_EQ(StringWidth(reinterpret_cast<ConstStr255Param>("\005Hello")), 35);
  TextFace(normal);
  MoveTo(0, 10);
  DrawString(reinterpret_cast<ConstStr255Param>("\001I"));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 6);
  // The baseline is y = 10 and the letter stands on it: row 3 holds ink and row 10 is already
  // below the glyph.
  EXPECT_EQ(c.Red(2, 3), 0);  // the I's stem, above the baseline
  EXPECT_EQ(c.Red(2, 10), 255);
  Str255 s;
  // The length byte is octal 12, which is 10, so the length and the text make 11 bytes; the
  // literal's closing zero is left out.
  std::memcpy(s, "\012abcdefghij", 11);
  // TruncString changes the string in place and returns 1 when it had to cut. 36 / 6 leaves room
  // for 6 characters.
  EXPECT_EQ(TruncString(36, s, truncMiddle), 1);  // 6 characters: 3, the ellipsis, 2
  // C9 is the ellipsis in the Mac Roman encoding, a single byte that counts as one character of
  // the width.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "abc\xC9ij");
  // The string is now the shortened one, 36 wide, so it fits in 60 and is left alone.
  EXPECT_EQ(TruncString(60, s, truncMiddle), 0);
}

TEST(Drawing, ThemeTextWrapsAtSpacesAndIsMeasuredAsDrawn) {
  CFStringRef text = CFStringCreateWithCString(nullptr, "one two three", CFStringGetSystemEncoding());
  // A Point holds v before h. On input h is the wrapping width, 50 / 6 = 8 characters; on return
  // the box holds the measured size.
  Point box = {0, 50};  // 8 characters a line
  SInt16 baseline = 0;
  ASSERT_EQ(GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, true, &box, &baseline), noErr);
  // Two lines of 12 make 24. The wider line, "one two", has 7 characters of 6, which is the 42
  // checked next.
  EXPECT_EQ(box.v, 24);  // "one two" and "three"
  EXPECT_EQ(box.h, 42);
  EXPECT_EQ(baseline, -8);
  Canvas c(60, 30);
  Rect r = {0, 0, 30, 50};
  DrawThemeTextBox(text, kThemeSystemFont, kThemeStateActive, true, &r, teFlushRight, nullptr);
  // The second line covers rows 12 to 23, so row 17 crosses it. "three" is 30 wide and ends at 50,
  // which puts its ink in columns 20 to 49 and leaves 0 to 19 white.
  EXPECT_GT(c.InkInRow(17, 20, 50), 0);  // "three" on the second line, flush right
  EXPECT_EQ(c.InkInRow(17, 0, 20), 0);
  CFRelease(text);
}

TEST(Drawing, ASystemControlIsDrawnAndTrackedByItsLastHandlers) {
  Rect bounds = {0, 0, 20, 60};
  ControlRef control = KoraNewControl(nullptr, kControlKindTabs, &bounds);
  ControlKind kind;
  ASSERT_EQ(GetControlKind(control, &kind), noErr);
  EXPECT_EQ(kind.kind, kControlKindTabs);
  int seen = 0;
  EventTypeSpec draw = {kEventClassControl, kEventControlDraw};
  EventHandlerRef ref = nullptr;
  // A handler installed later runs before the system's own. This one counts the event and passes
  // it on; without CallNextEventHandler the system drawing would not be reached and its count
  // would stay at 0.
  InstallEventHandler(GetControlEventTarget(control),
                      [](EventHandlerCallRef call, EventRef e, void* n) -> OSStatus {
                        ++*static_cast<int*>(n);
                        return CallNextEventHandler(call, e);  // the system's own drawing follows
                      },
                      1, &draw, &seen, &ref);
  Draw1Control(control);
  HandleControlClick(control, Point{5, 5}, 0, nullptr);  // tracking redraws it
  // One draw comes from Draw1Control and one from the click.
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(KoraControlSystemDraws(control), 2);
  EXPECT_EQ(KoraControlSystemTracks(control), 1);
  DisposeControl(control);
  EXPECT_FALSE(IsValidControlHandle(control));
}

TEST(Regions, CombineAndKeepDrawingInside) {
  RgnHandle a = NewRgn(), b = NewRgn(), out = NewRgn();
  Rect ra = {0, 0, 10, 10}, rb = {5, 5, 15, 15}, bounds;
  RectRgn(a, &ra);
  RectRgn(b, &rb);
  UnionRgn(a, b, out);
  GetRegionBounds(out, &bounds);
  EXPECT_EQ(bounds.bottom, 15);
  // The point is row 2, column 12: inside the 15 by 15 bounds but in neither square, so the bounds
  // alone cannot answer for the region.
  EXPECT_FALSE(PtInRgn(Point{2, 12}, out));  // the union of two squares is no square
  SectRgn(a, b, out);
  GetRegionBounds(out, &bounds);
  EXPECT_EQ(bounds.top, 5);
  EXPECT_EQ(bounds.right, 10);
  // The first region minus the second, so the shared part from 5 to 10 drops out.
  DiffRgn(a, b, out);
  EXPECT_TRUE(PtInRgn(Point{2, 2}, out));
  EXPECT_FALSE(PtInRgn(Point{7, 7}, out));
  // The horizontal shift comes first: b moves to columns 25 to 35, clear of a. The old contents of
  // out must then be replaced by nothing.
  OffsetRgn(b, 20, 0);
  SectRgn(a, b, out);
  EXPECT_TRUE(EmptyRgn(out));

  // A triangle recorded from lines, then the clip of the drawing.
  Canvas c(12, 12);
  // Between OpenRgn and CloseRgn the pen's lines become an outline, so the path has to return to
  // its start. Recording belongs to the current port, which is why the canvas is made first.
  OpenRgn();
  MoveTo(0, 0);
  LineTo(10, 0);
  LineTo(0, 10);
  LineTo(0, 0);
  CloseRgn(out);
  EXPECT_EQ(c.Red(5, 0), 255);  // recording draws nothing
  EXPECT_TRUE(PtInRgn(Point{1, 1}, out));
  // The slanted side runs where row plus column is 10; 8 + 8 lies beyond it.
  EXPECT_FALSE(PtInRgn(Point{8, 8}, out));
  SetClip(out);
  Rect all = {0, 0, 12, 12};
  PaintRect(&all);
  EXPECT_EQ(c.Red(1, 1), 0);
  EXPECT_EQ(c.Red(8, 8), 255);
  // The clip is copied into a region the caller already owns, and the square held in a is
  // overwritten.
  GetClip(a);
  EXPECT_TRUE(PtInRgn(Point{1, 1}, a));
  EXPECT_FALSE(PtInRgn(Point{8, 8}, a));
  ClipRect(&all);
  DisposeRgn(a);
  DisposeRgn(b);
  DisposeRgn(out);
}

TEST(Regions, AOneBitImageBecomesTheRegionOfItsSetBits) {
  GWorldPtr bits = nullptr;
  // Nine pixels need a second byte in each row, so pixel 8 is the top bit of byte 1.
  const Rect r = {0, 0, 4, 9};
  ASSERT_EQ(NewGWorld(&bits, 1, &r, nullptr, nullptr, 0), noErr);
  PixMapHandle pm = GetGWorldPixMap(bits);
  auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
  base[0] = 0x80;                              // (0, 0)
  base[2 * GetPixRowBytes(pm) + 1] = 0x80;     // (8, 2)
  RgnHandle rgn = NewRgn();
  ASSERT_EQ(BitMapToRegion(rgn, GetPortBitMapForCopyBits(bits)), noErr);
  EXPECT_TRUE(PtInRgn(Point{0, 0}, rgn));
  EXPECT_TRUE(PtInRgn(Point{2, 8}, rgn));
  EXPECT_FALSE(PtInRgn(Point{1, 1}, rgn));
  Rect bounds;
  GetRegionBounds(rgn, &bounds);
  // The bounds close around the set bits and not the image: column 8 gives a right edge of 9, and
  // row 2 gives a bottom of 3 although the image is 4 high.
  EXPECT_EQ(bounds.right, 9);
  EXPECT_EQ(bounds.bottom, 3);
  DisposeRgn(rgn);
  DisposeGWorld(bits);
}

class Heard : public LListener {
 public:
  void ListenToMessage(MessageT message, void*) override { messages.push_back(message); }
  std::vector<MessageT> messages;
};

TEST(Tracking, AButtonBroadcastsOnlyWhenTheMouseGoesUpInside) {
  LWindow window(1, kDocumentWindowClass, Rect{100, 100, 200, 300}, nullptr, nullptr);
  // The pane's rectangle is relative to the window, whose corner is at (100, 100), so on the
  // screen the button covers rows 110 to 130 and columns 110 to 190. The window owns the pane once
  // it is added, so it is not deleted here.
  auto* button = new LPushButton(FOUR_CHAR("Butn"), Rect{10, 10, 30, 90}, FOUR_CHAR("Butn"));
  window.AddSubPane(button);
  window.Show();
  Heard heard;
  button->AddListener(&heard);
  // Pressed inside, dragged out and released there.
  const Point path[] = {{120, 150}, {120, 250}, {120, 250}};
  const Boolean down[] = {true, true, false};
  // Column 150 is on the button; 250 is off it but still in the window. The last entry has the
  // mouse button up, which ends the tracking.
  KoraSetMousePath(path, down, 3);
  EventRecord press = {};
  press.what = mouseDown;
  press.where = {120, 150};
  window.ClickInContent(press);
  EXPECT_TRUE(heard.messages.empty());
  // Nothing left means that tracking followed the mouse until the release and did not stop when it
  // left the button.
  EXPECT_EQ(KoraMousePathLeft(), 0);
  // A click that stays inside.
  KoraSetMouse(press.where, false);
  // The mouse is already up at the point of the press, so tracking ends at once, inside the
  // button.
  window.ClickInContent(press);
  EXPECT_EQ(heard.messages.size(), 1u);
}

TEST(Layouts, AStreamReadsBigEndianAndAShortOneThrows) {
  // Read in order: 0x1234, then FF FE as a signed -2, a four-byte 1, and a string of length 2. The
  // final 9 is left over on purpose.
  const UInt8 bytes[] = {0x12, 0x34, 0xFF, 0xFE, 0, 0, 0, 1, 2, 'h', 'i', 9};
  LDataStream in(bytes, sizeof bytes);
  UInt16 a = 0;
  SInt16 b = 0;
  UInt32 c = 0;
  Str255 text;
  in >> a >> b >> c;
  in.ReadPString(text);
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "hi");
  UInt32 past = 0;
  // One byte remains and a UInt32 needs four, so the read must throw.
  EXPECT_THROW(in >> past, LException);
}

}  // namespace
