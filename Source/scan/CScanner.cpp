#include "CScanner.h"

bool CScanner::sIs2ndScanner = false;
