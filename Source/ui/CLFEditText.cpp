#include "CLFEditText.h"
