// Icon Services stand-in: icon references registered under a creator and a type from the icon
// families of a resource file, drawn into the current port and hit-tested by their shape.
// An icon family here is resource 'icns': one or more images, each u16 size, then size x size
// pixels of 32-bit ARGB, big-endian, row by row; a pixel whose alpha is at least half belongs
// to the shape.
#pragma once
#include "Files.h"
#include "MacTypes.h"
#include "Quickdraw.h"

struct OpaqueIconRef;
typedef OpaqueIconRef* IconRef;
typedef SInt16 IconAlignmentType;
typedef SInt16 IconTransformType;
typedef UInt32 IconServicesUsageFlags;

constexpr ResType kIconFamilyType = FOUR_CHAR("icns");
constexpr IconAlignmentType kAlignNone = 0;
constexpr IconAlignmentType kAlignAbsoluteCenter = 0;
constexpr IconTransformType kTransformNone = 0;
constexpr IconTransformType kTransformDisabled = 1;
constexpr IconTransformType kTransformSelected = 0x4000;
constexpr IconServicesUsageFlags kIconServicesNormalUsageFlag = 0;
constexpr OSErr noSuchIconErr = -39;

extern "C" {
// Reads the family with the id from the file (resource fork, else data fork) and registers
// it; registering a registered pair again answers the same reference.
KORA_EXPORT OSErr RegisterIconRefFromResource(OSType creator, OSType iconType, const FSSpec* resourceFile,
                                              SInt16 resourceID, IconRef* theIconRef);
KORA_EXPORT OSErr UnregisterIconRef(OSType creator, OSType iconType);
// The family's largest image that fits the rectangle (else its smallest), at its own size,
// centred in the rectangle (integer halves of the difference, so a rectangle smaller than the
// image starts above and left of it). Each 8-bit component c of a pixel is drawn as c / 2 when
// selected (0x4000), then as (c + 255) / 2 when disabled (1); that colour widened by 257 and,
// for a pixel not wholly opaque, blended over what is there by its alpha (the port's op colour
// is kept). Hit-testing looks at the same image.
KORA_EXPORT OSErr PlotIconRef(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                              IconServicesUsageFlags flags, IconRef theIconRef);
KORA_EXPORT Boolean PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType align,
                                IconServicesUsageFlags flags, IconRef theIconRef);

// Test hook: the reference registered under the pair, null when none.
KORA_EXPORT IconRef KoraIconRegistered(OSType creator, OSType iconType);
}
