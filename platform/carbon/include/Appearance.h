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
// The halves of little arrows: pressed up is the plain pressed state.
constexpr ThemeDrawState kThemeStatePressedUp = 2;
constexpr ThemeDrawState kThemeStatePressedDown = 3;
// A disabled control, in an active and in an inactive window.
constexpr ThemeDrawState kThemeStateUnavailable = 7;
constexpr ThemeDrawState kThemeStateUnavailableInactive = 8;

// Buttons the theme draws, their values and their adornments.
typedef UInt16 ThemeButtonKind;
constexpr ThemeButtonKind kThemePushButton = 0;
constexpr ThemeButtonKind kThemeCheckBox = 1;
constexpr ThemeButtonKind kThemeRadioButton = 2;
constexpr ThemeButtonKind kThemeBevelButton = 3;
constexpr ThemeButtonKind kThemePopupButton = 5;
constexpr ThemeButtonKind kThemeIncDecButton = 8;
typedef UInt16 ThemeButtonValue;
constexpr ThemeButtonValue kThemeButtonOff = 0;
constexpr ThemeButtonValue kThemeButtonOn = 1;
constexpr ThemeButtonValue kThemeButtonMixed = 2;
typedef UInt16 ThemeButtonAdornment;
constexpr ThemeButtonAdornment kThemeAdornmentNone = 0;
constexpr ThemeButtonAdornment kThemeAdornmentDefault = 1;
constexpr ThemeButtonAdornment kThemeAdornmentFocus = 4;
struct ThemeButtonDrawInfo {
  ThemeDrawState state;
  ThemeButtonValue value;
  ThemeButtonAdornment adornment;
};

// Tracks: scroll bars, sliders and progress bars.
typedef UInt16 ThemeTrackKind;
constexpr ThemeTrackKind kThemeScrollBar = 0;
constexpr ThemeTrackKind kThemeSlider = 2;
constexpr ThemeTrackKind kThemeProgressBar = 3;
typedef UInt16 ThemeTrackAttributes;
constexpr ThemeTrackAttributes kThemeTrackHorizontal = 1 << 0;
constexpr ThemeTrackAttributes kThemeTrackShowThumb = 1 << 2;
typedef UInt8 ThemeTrackEnableState;
constexpr ThemeTrackEnableState kThemeTrackActive = 0;
constexpr ThemeTrackEnableState kThemeTrackDisabled = 1;
constexpr ThemeTrackEnableState kThemeTrackNothingToScroll = 2;
constexpr ThemeTrackEnableState kThemeTrackInactive = 3;
typedef UInt8 ThemeTrackPressState;
constexpr ThemeTrackPressState kThemeLeftInsideArrowPressed = 1 << 1;
constexpr ThemeTrackPressState kThemeThumbPressed = 1 << 3;
constexpr ThemeTrackPressState kThemeRightInsideArrowPressed = 1 << 5;
struct ScrollBarTrackInfo {
  SInt32 viewsize;  // of the scrolled image shown, in the track's units
  ThemeTrackPressState pressState;
};
struct SliderTrackInfo {
  UInt8 thumbDir;
  ThemeTrackPressState pressState;
};
struct ProgressTrackInfo {
  UInt8 phase;
};
struct ThemeTrackDrawInfo {
  ThemeTrackKind kind;
  Rect bounds;
  SInt32 min;
  SInt32 max;
  SInt32 value;
  UInt32 reserved;
  ThemeTrackAttributes attributes;
  ThemeTrackEnableState enableState;
  UInt8 filler1;
  union {
    ScrollBarTrackInfo scrollbar;
    SliderTrackInfo slider;
    ProgressTrackInfo progress;
  } trackInfo;
};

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
// A sunken well: a grey frame darker along its top, its centre pale grey when filled.
KORA_EXPORT OSStatus DrawThemeGenericWell(const Rect* bounds, ThemeDrawState state, Boolean fillCenter);
// An edit field's sunken frame, one pixel outside the rectangle: grey, its top edge darker;
// paler when inactive or unavailable.
KORA_EXPORT OSStatus DrawThemeEditTextFrame(const Rect* bounds, ThemeDrawState state);
// A group box: a pale rounded panel with a grey edge over the bounds; the secondary one is
// lighter still.
KORA_EXPORT OSStatus DrawThemePrimaryGroup(const Rect* bounds, ThemeDrawState state);
KORA_EXPORT OSStatus DrawThemeSecondaryGroup(const Rect* bounds, ThemeDrawState state);
// A list box's frame, one pixel outside the rectangle: grey, paler when inactive.
KORA_EXPORT OSStatus DrawThemeListBoxFrame(const Rect* bounds, ThemeDrawState state);
// The keyboard focus ring, two pixels wide just outside the rectangle; nothing without focus
// (the owner's background shows there).
KORA_EXPORT OSStatus DrawThemeFocusRect(const Rect* bounds, Boolean hasFocus);
// A separator line across the longer side of the bounds, centred on the shorter one.
KORA_EXPORT OSStatus DrawThemeSeparator(const Rect* bounds, ThemeDrawState state);
// A button of the kind in the bounds: push buttons are pills (blue when default or pressed),
// check boxes rounded squares with their mark and radio buttons circles with their dot, both at
// the left and centred on the height, bevel buttons grey squares (darker when on or pressed),
// popup buttons rounded boxes with the blue arrows segment at the right, little arrows two
// halves with an arrowhead each (the pressed half darker). No label is drawn; the previous
// state, the erase and label procedures and the user data are not used.
KORA_EXPORT OSStatus DrawThemeButton(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                                     const ThemeButtonDrawInfo* previous, void* eraseProc, void* labelProc,
                                     UInt32 userData);
// Where the button's label goes: beside the mark of check and radio buttons, left of the arrows
// of popup buttons, inside the edge of the others.
KORA_EXPORT OSStatus GetThemeButtonContentBounds(const Rect* bounds, ThemeButtonKind kind,
                                                 const ThemeButtonDrawInfo* info, Rect* outBounds);
// A scroll bar (trough, the two arrows together at its end and the thumb where the view
// lies; no thumb with nothing to scroll), a slider (groove and round thumb) or a determinate
// progress bar (sunken trough filled from the left in proportion to the value). The ghost
// region, the track procedure and the user data are not used.
KORA_EXPORT OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* info, RgnHandle ghost, void* trackProc, UInt32 userData);
// The value of a slider whose thumb's centre lies under the point (held to the range).
KORA_EXPORT OSStatus KoraThemeSliderValueAt(const ThemeTrackDrawInfo* info, Point where, SInt32* outValue);
// The rectangles of a scroll bar's parts: 1 the arrow that takes away, 2 the arrow that adds,
// 3 the thumb; false for a part the bar does not show.
KORA_EXPORT Boolean KoraThemeScrollBarPart(const ThemeTrackDrawInfo* info, SInt16 part, Rect* outBounds);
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
