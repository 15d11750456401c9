// Icon Services stand-in, as far as icon suites go: a suite by resource id holds the 16 x 16
// black-and-white icon with its mask ('ics#': 32 bytes of image, then 32 of mask, most
// significant bit first); plotting draws the masked pixels at the rectangle's top left,
// black and white, greyed when disabled and darkened when selected.
#pragma once
#include "Icons.h"
#include "MacTypes.h"
#include "Quickdraw.h"

typedef Handle IconSuiteRef;
typedef UInt32 IconSelectorValue;

constexpr IconSelectorValue kSelectorAllAvailableData = 0xFFFFFFFFu;

extern "C" {
// resNotFound (and a null suite) when the id has no icon.
KORA_EXPORT OSErr GetIconSuite(IconSuiteRef* theIconSuite, SInt16 theResID, IconSelectorValue selector);
KORA_EXPORT OSErr PlotIconSuite(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                                IconSuiteRef theIconSuite);
KORA_EXPORT OSErr DisposeIconSuite(IconSuiteRef theIconSuite, Boolean disposeData);
}
