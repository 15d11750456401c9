#include "CGammaView.h"
