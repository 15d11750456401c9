// The device plug-in's settings text with its gamma table texts and a slope word text. Nothing
// in the driver opens them; the readers are a facility, so they are called as a caller of the
// facility would: the settings text read key by key in the order its readers are listed (each
// from where the last one stopped, going on after a failed key), the three gamma texts through
// their own reader from the folder it looks in, and the slope word text into a slope table's
// room. The built-in record comes back before each input.
// Input: the settings text, then the red, green and blue gamma texts and the slope word text,
// each after a 0 byte; a text that is not there is left out.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SettingsText.h"
#include "SlopeTables.h"
#include "sttNxxxUINI.h"

namespace {

using Reader = SInt32 (*)(std::FILE*);
// In the order the Parts list them: record keys, the speed sections, tuning keys.
constexpr Reader kReaders[] = {
    Get_Available_Resolution, Get_Slope_Table, Get_Max_Width, Get_Max_Length, Get_Line_Difference,
    Get_AFE_Initialize_Setting, Get_AFE_Color_Setting, Get_AFE_Calibration_Setting, Get_AFE_Line_Art_Setting,
    Get_FastGray_Register_Setting, Get_API_SearchScanner, Get_BGR_Line_Sequence, Get_Normal_Register_Setting,
    Get_Stagger_CCD, Get_Stagger_Difference, Get_Available_Speeds, Get_Available_Resolutions_Accelated_Speed,
    Get_Begin_Pixel_Offset, Get_Begin_ScanLine_Offset, Get_AFE_Offset_Start_Pixel, Get_AFE_Offset_Pixel_Width,
    Get_AFE_Gain_Start_Pixel, Get_AFE_Gain_Pixel_Width, Get_AFE_Led_Start_Pixel, Get_AFE_Led_Pixel_Width,
    Get_AFE_Led_Target, Get_AFE_Gain_Target, Get_AFE_Offset_Target, Get_Dark_Shadding_Target,
    Get_White_Shadding_Target, Get_Shading_Pixel_Offset, Get_Shading_Enable, Get_AFE_Enable, Get_External_Crystal,
    Get_System_Clock_Speed, Get_Mechanistic_Resolution, Get_SpeedTable,
    Get_WriteLogFile, Get_WriteLogString, Get_WriteTimeStamp, Get_WriteCalibData, Get_WShadR, Get_WShadG,
    Get_WShadB, Get_BShadR, Get_BShadG, Get_BShadB, Get_GammaEnable, Get_FarSensor_Res, Get_FarMoveMotor_Res,
    Get_FastFeedAtScan_Res, Get_SeSttPos_Res, Get_UsbMode, Get_DarkOffsetData, Get_LightOffsetData,
    Get_RedRatioData, Get_GreenRatioData, Get_BlueRatioData, Get_TwoTableEnable, Get_ScanFedSteps,
    Get_ScanStopTimes, Get_ScanFeedOffset, Get_InitActFlag, Get_WriteASICLog, Get_WriteAFELog, Get_WriteUsbLog,
    Get_ScanFedOffset2, Get_StepNumToSPos, Get_MotorScanStepMode, Get_MotorFastStepMode, Get_WriteCmdRetryDef,
    Get_WriteCmdRetrySetBulkRead, Get_WriteCmdRetryReadPushBtn, Get_WriteCmdRetryScanning, Get_SiSChipMode,
    Get_CPUMode, Get_ScanBufferSize, Get_ScanErea_1, Get_ScanErea_2, Get_DefScanErea, Get_ScanErea_1_CPU19GHz,
    Get_ScanErea1200_1, Get_ScanErea1200_1_CPU19GHz, Get_CPU19GHz_Threshold, Get_ScanErea1200_2_CPU19GHz};

// The timing table readers take their key from the caller: the table's name and the row.
using RowReader = SInt32 (*)(std::FILE*, const char*, UInt32, UInt32);
struct TableKey {
  const char* name;
  RowReader reader;
};
constexpr TableKey kTables[] = {
    {"LinePeriod_38H39H", Get_LinePeriod_38H39H}, {"LinePeriod_Return", Get_LinePeriod_Return},
    {"LinePeriod_SPECIAL", Get_LinePeriod_SPECIAL}, {"PHFREQ_66H", Get_PHFREQ_66H},
    {"PHFREQ_SPECIAL", Get_PHFREQ_SPECIAL}, {"MTRPWM_67H", Get_MTRPWM_67H}, {"MTRPWM_SPECIAL", Get_MTRPWM_SPECIAL},
    {"FASTPWM_68H", Get_FASTPWM_68H}, {"FASTPWM_SPECIAL", Get_FASTPWM_SPECIAL},
    {"FASTPWM_MovMotor", Get_FASTPWM_MovMotor}, {"FASTPWM_Return", Get_FASTPWM_Return},
    {"ForewardSteps", Get_ForewardSteps}, {"BackwardSteps", Get_BackwardSteps}, {"GPIOControler", Get_GPIOControler}};

// A folder of the process's own for the texts, removed at exit.
const std::string& Folder() {
  static std::string folder;
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kora-settings-text-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) std::abort();
    folder = name.data();
    std::atexit([] {
      for (const char* file : {"NxxxUINI.txt", "GmaTbl_R.txt", "GmaTbl_G.txt", "GmaTbl_B.txt", "slope.txt"})
        unlink((folder + "/" + file).c_str());
      rmdir(folder.c_str());
    });
  }
  return folder;
}

void Put(const std::string& name, const std::string& text, bool present) {
  const std::string path = Folder() + "/" + name;
  unlink(path.c_str());
  if (!present) return;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

void ReadSettings() {
  std::FILE* f = std::fopen((Folder() + "/NxxxUINI.txt").c_str(), "r");
  if (!f) return;
  for (Reader read : kReaders) read(f);
  char key[40];
  for (const TableKey& table : kTables)
    for (UInt32 u = 0; u < 2; ++u)
      for (UInt32 b = 0; b < 4; ++b) {
        std::snprintf(key, sizeof key, "%s_%u%u", table.name, unsigned(u), unsigned(b));
        table.reader(f, key, u, b);
      }
  for (UInt32 u = 0; u < 2; ++u) {
    std::snprintf(key, sizeof key, "OneReadSize_%u", unsigned(u));
    Get_OneReadSize(f, key, u);
  }
  Get_MTRPWM_67H_forSiS(f, "MTRPWM_67H_forSiS");
  Get_LinePeriod_38H39H_forSiS(f, "LinePeriod_38H39H_forSiS");
  UInt32 motorLog = 0;
  Get_WriteMotorLog(f, "Write_Motor_Log", &motorLog);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const sttNxxxUINI_frm builtIn = sttNxxxUINI;
  static const SWordList<19> resolutions = Available_Resolution_struct;
  sttNxxxUINI = builtIn;
  Available_Resolution_struct = resolutions;

  // The texts, split at their 0 bytes.
  std::vector<std::string> texts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && texts.size() < 5) {
      texts.emplace_back();
      continue;
    }
    texts.back() += char(data[i]);
  }
  Put("NxxxUINI.txt", texts[0], true);
  ReadSettings();

  const char* const gammaNames[] = {"GmaTbl_R.txt", "GmaTbl_G.txt", "GmaTbl_B.txt"};
  for (size_t c = 0; c < 3; ++c) Put(gammaNames[c], c + 1 < texts.size() ? texts[c + 1] : "", c + 1 < texts.size());
  Put("slope.txt", texts.size() > 4 ? texts[4] : "", texts.size() > 4);
  // The gamma reader looks in the folder the process stands in.
  char here[4096];
  if (getcwd(here, sizeof here) && chdir(Folder().c_str()) == 0) {
    Get_GammaRGBTable();
    if (chdir(here) != 0) std::abort();
  }
  UInt16 words[kMaxSlopeWords];
  ReadSlopeWordCurvFile((Folder() + "/slope.txt").c_str(), words, sizeof words);
  return 0;
}
