// Appearance Manager stand-in: theme frames, wells, group boxes and text boxes drawn as plain,
// fixed shapes in greys of the class library's ramp, so drawings can be compared pixel for
// pixel; theme text is the built-in font of QuickDraw. Theme cursors are remembered.
#pragma once
#include "CoreFoundation/CFString.h"
#include "Quickdraw.h"

typedef UInt32 ThemeDrawState;
typedef UInt16 ThemeFontID;
typedef UInt32 ThemeCursor;
struct OpaqueThemeDrawingState;
typedef OpaqueThemeDrawingState* ThemeDrawingState;

constexpr ThemeDrawState kThemeStateInactive = 0;
constexpr ThemeDrawState kThemeStateActive = 1;
constexpr ThemeDrawState kThemeStatePressed = 2;

constexpr ThemeFontID kThemeSystemFont = 0;
constexpr ThemeFontID kThemeSmallSystemFont = 1;
constexpr ThemeFontID kThemeCurrentPortFont = 200;

constexpr ThemeCursor kThemeArrowCursor = 0;
constexpr ThemeCursor kThemeIBeamCursor = 4;
constexpr ThemeCursor kThemeCrossCursor = 5;
constexpr ThemeCursor kThemePointingHandCursor = 10;
constexpr ThemeCursor kThemeOpenHandCursor = 11;
constexpr ThemeCursor kThemeClosedHandCursor = 12;

typedef SInt16 ThemeBrush;
constexpr ThemeBrush kThemeBrushBlack = -1;
constexpr ThemeBrush kThemeBrushWhite = -2;

// Justifications of text boxes.
constexpr SInt16 teFlushDefault = 0;
constexpr SInt16 teCenter = 1;
constexpr SInt16 teFlushRight = -1;
constexpr SInt16 teFlushLeft = -2;

extern "C" {
// A sunken well: a ramp-8 frame, its centre ramp 2 when filled.
KORA_EXPORT OSStatus DrawThemeGenericWell(const Rect* bounds, ThemeDrawState state, Boolean fillCenter);
// An edit field's frame, one pixel outside the rectangle: ramp 7 (ramp 4 inactive).
KORA_EXPORT OSStatus DrawThemeEditTextFrame(const Rect* bounds, ThemeDrawState state);
// An etched group box: a ramp-6 frame with a white one a pixel below and right of it.
KORA_EXPORT OSStatus DrawThemePrimaryGroup(const Rect* bounds, ThemeDrawState state);
// A list box's frame, one pixel outside the rectangle: ramp 10 (ramp 5 inactive).
KORA_EXPORT OSStatus DrawThemeListBoxFrame(const Rect* bounds, ThemeDrawState state);
// Text in the box, wrapped at spaces to its width when asked, lines 12 pixels apart from
// the top, justified; black, ramp 7 when inactive.
KORA_EXPORT OSStatus DrawThemeTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                                      const Rect* box, SInt16 just, void* context);
// The width and height the text takes (ioBounds.h is the width to wrap to when asked), and
// the first line's baseline below the top (negative, as the system gives it).
KORA_EXPORT OSStatus GetThemeTextDimensions(CFStringRef text, ThemeFontID font, ThemeDrawState state,
                                            Boolean wrapToWidth, Point* ioBounds, SInt16* outBaseline);
// Makes the theme cursor the current cursor (then no resource cursor is); paramErr for a
// cursor the system does not have.
KORA_EXPORT OSStatus SetThemeCursor(ThemeCursor cursor);
// The brush becomes the current port's background: its colour the back colour, over a plain
// (white) back pattern. Only the black and white brushes are known.
KORA_EXPORT OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// The current port's drawing state (pen, colours, back pattern, text settings), and its
// application to the current port, released at once when asked.
KORA_EXPORT OSStatus GetThemeDrawingState(ThemeDrawingState* outState);
KORA_EXPORT OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow);
KORA_EXPORT OSStatus DisposeThemeDrawingState(ThemeDrawingState state);

// Test hook: the theme cursor last set.
KORA_EXPORT ThemeCursor KoraThemeCursor(void);
}
