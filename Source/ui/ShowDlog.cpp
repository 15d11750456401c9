#include "ShowDlog.h"
