#include "CLFEditConfirmAttachment.h"

void CLFEditConfirmAttachment::ExecuteSelf(MessageT, void*) {}
