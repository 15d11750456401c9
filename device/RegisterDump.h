// Register dumps, a debugging aid: a dump request only names its file; the line writers that
// would fill it are kept for whoever wants them.
//
// Entry points: GetRegisterData, GetAFERegisterData (name "RegTemp[_tag].txt" and
// "AFERegTemp[_tag].txt", at most 199 characters), SaveRegisterData, SaveTwiRegisterData,
// SaveTriRegisterData, SaveAFERegisterData (one line each on an open stream; the characters
// written).
#pragma once
#include <cstdio>
#include <string>

#include "MacTypes.h"

class ScanCtrl;

std::string GetRegisterData(const char* tag = nullptr);
std::string GetAFERegisterData(const char* tag = nullptr);

int SaveRegisterData(ScanCtrl& device, UInt8 reg, std::FILE* stream);
int SaveTwiRegisterData(ScanCtrl& device, UInt8 reg, std::FILE* stream);
int SaveTriRegisterData(ScanCtrl& device, UInt8 reg, std::FILE* stream);
int SaveAFERegisterData(ScanCtrl& device, UInt8 reg, std::FILE* stream);
