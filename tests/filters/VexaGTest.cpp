#include "VexaG.h"
