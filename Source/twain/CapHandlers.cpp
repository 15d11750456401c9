// Each callback lets the container do its own work for now.
#include "CapHandlers.h"

bool HandleXferCount(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleBitDepth(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandlePixelType(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleColorMatching(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandlePrim1(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandlePrim2(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleCMProfileFileName(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleFilmMode(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleDoCalibration(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleHighSpeedIf(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleCalibrationLess(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleDoseNotSupport(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandlePhysicalWidth(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandlePhysicalHeight(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
bool HandleFrames(EMsg, TW_CAPABILITY*, CCapability*) { return false; }
