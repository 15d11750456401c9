#include "CPageDev.h"

CLumiformUI* CPageDev::sMainUI = nullptr;
