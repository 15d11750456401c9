/*
 * Asks Gestalt for the system version and keeps 0 on failure.
 */
#include "UEnvironment.h"

#include "Gestalt.h"

SInt32 UEnvironment::sSystemVersion = 0;

void UEnvironment::InitEnvironment() {
  SInt32 version = 0;
  sSystemVersion = Gestalt(gestaltSystemVersion, &version) == noErr ? version : 0;
}
