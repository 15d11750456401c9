// The capability callbacks named by the description table. They keep host-visible
// capabilities consistent with the driver's own settings around the host's GET and SET.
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
