// The capability callbacks named by the description table. They keep host-visible
// capabilities consistent with the driver's own settings around the host's GET and SET:
// before a GET they refresh the container from the private capability that really holds the
// setting, after a SET they carry the host's value into the driver's settings.
//
//   HandleXferCount        CAP_XFERCOUNT        after SET: single-scan mode
//   HandleBitDepth         ICAP_BITDEPTH        before GET, after SET: depth <-> colour mode
//   HandlePixelType        ICAP_PIXELTYPE       before GET, after SET: pixel type <-> colour mode
//   HandleColorMatching    0x83ED               before GET, after SET: the colour setting
//   HandlePrim1, 2         0x8415, 0x8416       dust-and-scratch level on film and documents
//   HandleCMProfileFileName 0x8423              before GET: the profile colour matching uses
//   HandleFilmMode         0x841A               before GET, after SET: film type
//   HandleDoCalibration    0x841B               after SET: calibrate now
//   HandleHighSpeedIf      0x8421               before GET: ask the interface speed
//   HandleCalibrationLess  0x8422               after SET: calibrate every scan
//   HandleDoseNotSupport   feeder and duplex    before SET: only "off" is taken
//   HandlePhysicalWidth, Height                 before GET: the chosen paper size
//   HandleFrames           ICAP_FRAMES          before GET and SET: the pixel frame
//
// A SET a handler refuses leaves nothing changed: every check comes before the first write,
// the linked settings a handler has written are put back if a later write fails, and the
// container puts its own value back (CCapability::Commit). The after-SET steps read the new
// value from the container only, so the driver may run them without a host structure (the
// scan without user interface runs ICAP_PIXELTYPE's with a null one).
#pragma once
#include "CCapability.h"

bool HandleXferCount(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleBitDepth(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandlePixelType(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleColorMatching(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandlePrim1(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandlePrim2(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleCMProfileFileName(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleFilmMode(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleDoCalibration(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleHighSpeedIf(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleCalibrationLess(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleDoseNotSupport(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandlePhysicalWidth(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandlePhysicalHeight(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);
bool HandleFrames(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);

// The scanner model's facts the handlers ask for: a field of its device-type record (4: it
// gives 16-bit output; 7: it offers no dust-and-scratch retouching on film) and an entry of
// its default-resolution table (mode 10, index 0: the resolution of the paper tables). By
// default they are read as the scanner object reads them; tests put their own in place, and
// null puts the model's back.
struct SCapModelFacts {
  UInt32 (*deviceType)(SInt32 query);
  SInt32 (*defaultDPI)(SInt32 mode, SInt32 index);
};
void SetCapModelFacts(const SCapModelFacts* facts);

// The frame is kept in pixels at the resolution of the moment. When a host's SET moves a
// resolution (from `before`, as an integer), the edges along that axis are rescaled so that
// the frame keeps its place on the glass whatever the order of negotiation.
void KeepFrameOnGlass(UInt32 resolutionId, SInt32 before);

// Whether the negotiated settings give a scan: both resolutions within the range the driver
// describes (what the device can scan; a range container stores a host's value as given), the
// unsharp mask not asked for at unequal resolutions, and a frame of at least a pixel that lies
// on the glass. Asked where a scan starts.
bool IsScannableSetting();
