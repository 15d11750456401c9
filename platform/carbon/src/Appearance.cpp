/*
 * Draws and measures text, sets the cursor and background, and captures and restores the drawing
 * settings of the current QuickDraw port. Text takes one path for both drawing and measuring: the
 * CFString becomes bytes in the system encoding, is broken into lines, and the lines are measured
 * with the port's current text settings. A measurement therefore fits a later drawing only when
 * the wrap width and those settings are the same. A captured state lives on the heap and belongs
 * to the caller until it is disposed of.
 */
#include "Appearance.h"

#include <string>
#include <vector>

#include "ThemeShapes.h"

using kora_theme::StThemePen;

struct OpaqueThemeDrawingState {
  PenState pen;
  RGBColor fore;
  RGBColor back;
  Pattern backPat;
  SInt16 font;
  SInt16 size;
  Style face;
  SInt16 mode;
};

namespace {

constexpr SInt16 kLineHeight = 12;  // ascent, descent and leading of the built-in font
constexpr SInt16 kAscent = 8;

ThemeCursor gCursor = kThemeArrowCursor;

// Index 0 is white, 7 the middle grey 0x8888 and 13 black. The index is not checked, so it must
// lie within 0 to 13.
RGBColor Grey(int rampIndex) {
  static const UInt16 kRamp[14] = {0xFFFF, 0xEEEE, 0xDDDD, 0xCCCC, 0xBBBB, 0xAAAA, 0x9999,
                                   0x8888, 0x7777, 0x6666, 0x5555, 0x4444, 0x2222, 0x0000};
  const UInt16 v = kRamp[rampIndex];
  return {v, v, v};
}

std::string TextOf(CFStringRef s) {
  if (!s) return {};
  std::vector<char> buffer(size_t(CFStringGetLength(s)) * 4 + 1);
  if (!CFStringGetCString(s, buffer.data(), CFIndex(buffer.size()), CFStringGetSystemEncoding())) return {};
  return buffer.data();
}

SInt16 WidthOf(const std::string& line) {
  return line.empty() ? 0 : TextWidth(line.data(), 0, SInt16(line.size()));
}

// Lines of the text: broken at new lines, and at spaces where a line would pass the width.
std::vector<std::string> Lines(const std::string& text, bool wrap, SInt16 width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i <= text.size()) {
    // The end of the text counts as a line break, so the last line is stored too and an empty text
    // still gives one empty line.
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    std::string candidate = line.empty() ? word : line + " " + word;
    // A word that starts a line is kept whole even when it is wider than the limit, since only a
    // line that already holds text is broken.
    if (wrap && !line.empty() && WidthOf(candidate) > width) {
      lines.push_back(line);
      candidate = word;
    }
    line = candidate;
    // A space is stepped over, but a line break is left in place for the next turn, which ends the
    // line there.
    i = end < text.size() && text[end] == ' ' ? end + 1 : end;
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

extern "C" {

OSStatus DrawThemeTextBox(CFStringRef text, ThemeFontID, ThemeDrawState state, Boolean wrapToWidth, const Rect* box,
                          SInt16 just, void*) {
  if (!text || !box) return paramErr;
  StThemePen pen;
  RGBColor c = Grey(state == kThemeStateInactive ? 7 : 13);
  RGBForeColor(&c);
  const SInt16 width = SInt16(box->right - box->left);
  SInt16 baseline = SInt16(box->top + kAscent);
  for (const std::string& line : Lines(TextOf(text), wrapToWidth, width)) {
    // Stops at the first line whose top reaches the bottom of the box; a line that only partly
    // fits is still drawn.
    if (baseline - kAscent >= box->bottom) break;
    const SInt16 w = WidthOf(line);
    SInt16 left = box->left;
    if (just == teCenter) left = SInt16(box->left + (width - w) / 2);
    else if (just == teFlushRight) left = SInt16(box->right - w);
    MoveTo(left, baseline);
    if (!line.empty()) DrawText(line.data(), 0, SInt16(line.size()));
    baseline = SInt16(baseline + kLineHeight);
  }
  return noErr;
}

// ioBounds->h goes in as the width to wrap at and comes out as the width of the widest line; three
// lines give a height of 3 * 12 = 36.
OSStatus GetThemeTextDimensions(CFStringRef text, ThemeFontID, ThemeDrawState, Boolean wrapToWidth, Point* ioBounds,
                                SInt16* outBaseline) {
  if (!text || !ioBounds) return paramErr;
  SInt16 widest = 0;
  std::vector<std::string> lines = Lines(TextOf(text), wrapToWidth, ioBounds->h);
  for (const std::string& line : lines) widest = std::max(widest, WidthOf(line));
  ioBounds->h = widest;
  ioBounds->v = SInt16(lines.size() * kLineHeight);
  if (outBaseline) *outBaseline = SInt16(-kAscent);
  return noErr;
}

OSStatus SetThemeCursor(ThemeCursor cursor) {
  // The system's own cursors: the arrow is QuickDraw's; the others are told apart by their
  // entry only (nothing draws a cursor here). Setting one replaces any resource cursor.
  static Cursor table[kThemeClosedHandCursor + 1] = {};
  if (cursor > kThemeClosedHandCursor) return paramErr;
  gCursor = cursor;
  Cursor arrow;
  SetCursor(cursor == kThemeArrowCursor ? GetQDGlobalsArrow(&arrow) : &table[cursor]);
  return noErr;
}

OSStatus SetThemeBackground(ThemeBrush brush, SInt16, Boolean) {
  if (brush != kThemeBrushWhite && brush != kThemeBrushBlack) return paramErr;
  const RGBColor colour = Grey(brush == kThemeBrushWhite ? 0 : 13);
  RGBBackColor(&colour);
  Pattern plain;
  BackPat(GetQDGlobalsWhite(&plain));
  return noErr;
}

ThemeCursor KoraThemeCursor(void) { return gCursor; }

OSStatus GetThemeDrawingState(ThemeDrawingState* outState) {
  if (!outState) return paramErr;
  GrafPtr port = nullptr;
  GetPort(&port);
  auto* state = new OpaqueThemeDrawingState();
  GetPenState(&state->pen);
  GetForeColor(&state->fore);
  GetBackColor(&state->back);
  GetBackPat(&state->backPat);
  state->font = GetPortTextFont(port);
  state->size = GetPortTextSize(port);
  state->face = GetPortTextFace(port);
  state->mode = GetPortTextMode(port);
  *outState = state;
  return noErr;
}

// The settings go to whichever port is current now. With disposeNow false the state stays valid
// for another restore and must still be disposed of.
OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow) {
  if (!state) return paramErr;
  SetPenState(&state->pen);
  RGBForeColor(&state->fore);
  RGBBackColor(&state->back);
  BackPat(&state->backPat);
  TextFont(state->font);
  TextSize(state->size);
  TextFace(state->face);
  TextMode(state->mode);
  if (disposeNow) delete state;
  return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState state) {
  delete state;
  return noErr;
}

}  // extern "C"
