#include "CRectTracker.h"
