// The driver entries in slot order. An entry's slot stays null until the entry is written.
#include "PlugInInterface.h"

const ShlbDispatchTable theShlbDispatchTable = {0x00030000, {}};
