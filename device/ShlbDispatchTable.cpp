// The driver entries in slot order, behind a version word.
#include "DriverEntries.h"
#include "PlugInInterface.h"

// Exposes the driver as one constant table, a version word and then the entry functions, which are
// told apart by position alone, so that inserting, removing or swapping an entry changes what a
// caller reaches through a slot.
const ShlbDispatchTable theShlbDispatchTable = {
    0x00030000,
    {
        FindScannerEx,      InitializeDriver,     TerminateDriver, InitializeScanner, GetADFMode,
        GetScannerAbilityEx, GetTPUMode,          SetTPUMode,      ResetScannerParameter, SetScanParameter,
        GetScanParameter,   DoCalibration,        StartScan,       ReadScan,          StopScan,
        GetDataStatus,      GetScannerStatus,     GetCalibrationStatus, GetShadingData, SetShadingData,
        SetAGData,          GetAGData,            TestScanner,     SelfCheck,         InitialButton,
        ReadPushButton,     SetFirstGamma,        SetSecondGamma,  SetMaskingTable,
    },
};
