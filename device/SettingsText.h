// Readers of the settings text ("NxxxUINI.txt"), its gamma table texts and the slope word
// texts: the built-in settings and tuning values written out as text. Nothing in the driver
// opens these texts; the readers are a facility.
//
// Entry points: one reader per key (Get_Max_Width ... Get_SpeedTable for the record, Get_WriteLogFile
// ... Get_ScanErea1200_2_CPU19GHz for the tuning values, Get_LinePeriod_38H39H ... Get_WriteMotorLog
// for the timing tables, with the key named by the caller), Get_GammaRGBTable, Get_OneGammaTable,
// ReadSlopeWordCurvFile, and the number conversion SkipComment, CODE_to_DWORD, CODE_to_WORD,
// CODE_to_BYTE.
//
// A reader takes the open text at its current line, skips comment lines (first character past
// the blanks a backslash) and, for most keys, empty lines, and expects the line it stops at to
// begin with its key, then "=", then the values. A backslash where the next element is looked for
// ends the useful part of that line and carries the entry on to the next. Values are runs of
// the digits 0-9, a-f, A-F in base 16 (hexadecimal keys, or an entry opened with "hex:") or base
// 10, separated by commas. Each answers 0 when its key was read, else a code: N x 256 + 1 (no
// key before the end), + 2 (another line) or + 3 (no "="), 2 (an empty line or a list cut
// short, a line or a text longer than its limit), 1025 (not a number in the entry's base, or
// too large for its destination), 1026 / 769 / 513 (no comma after a value of a 32-, 16- or
// 8-bit list), 8194, 9473, 9474, 9475 (speed sections), 12291 (gamma tables). N is the key's
// number. Values read before a failing one stay stored.
#pragma once
#include <cstdio>

#include "MacTypes.h"

constexpr SInt32 kSettingsLineChars = 299;
constexpr SInt32 kTextIncomplete = 2;
constexpr SInt32 kTextNotANumber = 1025;
constexpr SInt32 kTextNoComma32 = 1026, kTextNoComma16 = 769, kTextNoComma8 = 513;
constexpr SInt32 kSpeedUnknownEntry = 8194, kSpeedEnd = 9473, kSpeedHeader = 9474, kSpeedNoEquals = 9475;
constexpr SInt32 kGammaTableFailed = 12291;

template <size_t N>
struct SWordList {
  static constexpr size_t kCapacity = N;
  UInt16 count;
  UInt16 words[N];
};
extern SWordList<19> Available_Resolution_struct;
extern SWordList<4> Available_Speeds_struct;
extern SWordList<8> Available_Resolutions_Accelated_Speed_struct;

// Tuning values only these readers touch.
extern UInt32 WriteLogString, WriteTimeStamp, WriteCalibData, WriteASICLog, WriteAFELog, WriteUsbLog;
extern UInt32 WhiteShadingR, WhiteShadingG, WhiteShadingB, BlackShadingR, BlackShadingG, BlackShadingB;
extern UInt32 ScanFeedSteps_1FH, ScanFeedOffset, DefScanBufSize;
extern UInt16 ScanErea_1, ScanErea_2, DefScanErea, ScanErea_1_CPU19GHz, ScanErea1200_1, ScanErea1200_1_CPU19GHz,
    CPU19GHz_Threshold, ScanErea1200_2_CPU19GHz;

// ---- Lines and numbers -------------------------------------------------------------------
// The line being read and where in it: what a reader and the number conversion share.
struct SSettingsLine {
  std::FILE* stream = nullptr;
  char text[kSettingsLineChars + 2] = {};
  size_t at = 0;
  bool tooLong = false;

  // The next line; false at the end of the text.
  bool Next();
  char Here() const { return text[at]; }
};

// Skips blanks, and past a backslash on to the next line; false where the line ends.
bool SkipComment(SSettingsLine& line);
// One value at the line's position in the base, at most limit: 0 or 1025.
SInt32 CODE_to_DWORD(SSettingsLine& line, UInt32 base, UInt32 limit, UInt32* value);
// Lists of up to capacity values; fixed: all of them or 2. *read: the values stored.
SInt32 CODE_to_WORD(SSettingsLine& line, UInt32 base, UInt16* values, UInt32 capacity, bool fixed, UInt32* read);
SInt32 CODE_to_BYTE(SSettingsLine& line, UInt32 base, UInt8* values, UInt32 capacity, bool fixed, UInt32* read);

// ---- Record keys -------------------------------------------------------------------------
SInt32 Get_Available_Resolution(std::FILE* f);
SInt32 Get_Slope_Table(std::FILE* f);
SInt32 Get_Max_Width(std::FILE* f);
SInt32 Get_Max_Length(std::FILE* f);
SInt32 Get_Line_Difference(std::FILE* f);
SInt32 Get_AFE_Initialize_Setting(std::FILE* f);
SInt32 Get_AFE_Color_Setting(std::FILE* f);
SInt32 Get_AFE_Calibration_Setting(std::FILE* f);
SInt32 Get_AFE_Line_Art_Setting(std::FILE* f);
SInt32 Get_FastGray_Register_Setting(std::FILE* f);
SInt32 Get_API_SearchScanner(std::FILE* f);
SInt32 Get_BGR_Line_Sequence(std::FILE* f);
SInt32 Get_Normal_Register_Setting(std::FILE* f);
SInt32 Get_Stagger_CCD(std::FILE* f);
SInt32 Get_Stagger_Difference(std::FILE* f);
SInt32 Get_Available_Speeds(std::FILE* f);
SInt32 Get_Available_Resolutions_Accelated_Speed(std::FILE* f);
SInt32 Get_Begin_Pixel_Offset(std::FILE* f);
SInt32 Get_Begin_ScanLine_Offset(std::FILE* f);
SInt32 Get_AFE_Offset_Start_Pixel(std::FILE* f);
SInt32 Get_AFE_Offset_Pixel_Width(std::FILE* f);
SInt32 Get_AFE_Gain_Start_Pixel(std::FILE* f);
SInt32 Get_AFE_Gain_Pixel_Width(std::FILE* f);
SInt32 Get_AFE_Led_Start_Pixel(std::FILE* f);
SInt32 Get_AFE_Led_Pixel_Width(std::FILE* f);
SInt32 Get_AFE_Led_Target(std::FILE* f);
SInt32 Get_AFE_Gain_Target(std::FILE* f);
SInt32 Get_AFE_Offset_Target(std::FILE* f);
SInt32 Get_Dark_Shadding_Target(std::FILE* f);
SInt32 Get_White_Shadding_Target(std::FILE* f);
SInt32 Get_Shading_Pixel_Offset(std::FILE* f);
SInt32 Get_Shading_Enable(std::FILE* f);
SInt32 Get_AFE_Enable(std::FILE* f);
SInt32 Get_External_Crystal(std::FILE* f);
SInt32 Get_System_Clock_Speed(std::FILE* f);
SInt32 Get_Mechanistic_Resolution(std::FILE* f);
// The four sections "[Speed_1]" ... "[Speed_4]"; one section (speed 1-4); one entry of it.
SInt32 Get_SpeedTable(std::FILE* f);
SInt32 Get_OneSpeedTable(std::FILE* f, UInt32 speed);
SInt32 Get_OneSpeedParameter(SSettingsLine& line, UInt32 speed);

// ---- Tuning keys -------------------------------------------------------------------------
SInt32 Get_WriteLogFile(std::FILE* f);
SInt32 Get_WriteLogString(std::FILE* f);
SInt32 Get_WriteTimeStamp(std::FILE* f);
SInt32 Get_WriteCalibData(std::FILE* f);
SInt32 Get_WShadR(std::FILE* f);
SInt32 Get_WShadG(std::FILE* f);
SInt32 Get_WShadB(std::FILE* f);
SInt32 Get_BShadR(std::FILE* f);
SInt32 Get_BShadG(std::FILE* f);
SInt32 Get_BShadB(std::FILE* f);
SInt32 Get_GammaEnable(std::FILE* f);
SInt32 Get_FarSensor_Res(std::FILE* f);
SInt32 Get_FarMoveMotor_Res(std::FILE* f);
SInt32 Get_FastFeedAtScan_Res(std::FILE* f);
SInt32 Get_SeSttPos_Res(std::FILE* f);
SInt32 Get_UsbMode(std::FILE* f);
SInt32 Get_DarkOffsetData(std::FILE* f);
SInt32 Get_LightOffsetData(std::FILE* f);
SInt32 Get_RedRatioData(std::FILE* f);
SInt32 Get_GreenRatioData(std::FILE* f);
SInt32 Get_BlueRatioData(std::FILE* f);
SInt32 Get_TwoTableEnable(std::FILE* f);
SInt32 Get_ScanFedSteps(std::FILE* f);
SInt32 Get_ScanStopTimes(std::FILE* f);
SInt32 Get_ScanFeedOffset(std::FILE* f);
SInt32 Get_InitActFlag(std::FILE* f);
SInt32 Get_WriteASICLog(std::FILE* f);
SInt32 Get_WriteAFELog(std::FILE* f);
SInt32 Get_WriteUsbLog(std::FILE* f);
SInt32 Get_ScanFedOffset2(std::FILE* f);
SInt32 Get_StepNumToSPos(std::FILE* f);
SInt32 Get_MotorScanStepMode(std::FILE* f);
SInt32 Get_MotorFastStepMode(std::FILE* f);
SInt32 Get_WriteCmdRetryDef(std::FILE* f);
SInt32 Get_WriteCmdRetrySetBulkRead(std::FILE* f);
SInt32 Get_WriteCmdRetryReadPushBtn(std::FILE* f);
SInt32 Get_WriteCmdRetryScanning(std::FILE* f);
SInt32 Get_SiSChipMode(std::FILE* f);
SInt32 Get_CPUMode(std::FILE* f);
SInt32 Get_ScanBufferSize(std::FILE* f);
SInt32 Get_ScanErea_1(std::FILE* f);
SInt32 Get_ScanErea_2(std::FILE* f);
SInt32 Get_DefScanErea(std::FILE* f);
SInt32 Get_ScanErea_1_CPU19GHz(std::FILE* f);
SInt32 Get_ScanErea1200_1(std::FILE* f);
SInt32 Get_ScanErea1200_1_CPU19GHz(std::FILE* f);
SInt32 Get_CPU19GHz_Threshold(std::FILE* f);
SInt32 Get_ScanErea1200_2_CPU19GHz(std::FILE* f);

// ---- Timing table keys, named by the caller (row u x 4 + b) -------------------------------
SInt32 Get_LinePeriod_38H39H(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_LinePeriod_Return(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_LinePeriod_SPECIAL(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_PHFREQ_66H(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_PHFREQ_SPECIAL(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_MTRPWM_67H(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_MTRPWM_SPECIAL(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_FASTPWM_68H(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_FASTPWM_SPECIAL(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_FASTPWM_MovMotor(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_FASTPWM_Return(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_ForewardSteps(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_BackwardSteps(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_GPIOControler(std::FILE* f, const char* key, UInt32 u, UInt32 b);
SInt32 Get_OneReadSize(std::FILE* f, const char* key, UInt32 u);
SInt32 Get_MTRPWM_67H_forSiS(std::FILE* f, const char* key);
SInt32 Get_LinePeriod_38H39H_forSiS(std::FILE* f, const char* key);
SInt32 Get_WriteMotorLog(std::FILE* f, const char* key, UInt32* destination);

// ---- Gamma and slope word texts ----------------------------------------------------------
// "GmaTbl_R.txt", "GmaTbl_G.txt", "GmaTbl_B.txt" into the three gamma tables: 0 or 12291.
SInt32 Get_GammaRGBTable();
// 256 hexadecimal values: 0 or 12291.
SInt32 Get_OneGammaTable(std::FILE* f, UInt16* table);
// The words of a slope word text, at most size / 2: their number.
UInt32 ReadSlopeWordCurvFile(const char* path, UInt16* words, UInt32 size);
