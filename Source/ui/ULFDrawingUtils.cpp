#include "ULFDrawingUtils.h"

void ULFDrawingUtils::Terminate() {}
