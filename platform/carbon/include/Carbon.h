// Umbrella header of the Carbon stand-in.
#pragma once
#include "Dialogs.h"
#include "Events.h"
#include "Files.h"
#include "Folders.h"
#include "Gestalt.h"
#include "MacMemory.h"
#include "MacTypes.h"
#include "Resources.h"
#include "Timer.h"
