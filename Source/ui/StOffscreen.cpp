#include "StOffscreen.h"
