// Names of the capabilities, containers and item types this source speaks, for printing.
#pragma once
#include "TWAIN/TWAIN.h"

const char* CapabilityName(TW_UINT16 id);  // "?" for an id the source does not describe
const char* ContainerName(TW_UINT16 type);
const char* ItemTypeName(TW_UINT16 type);
// What a host should know of a capability whose value it can set but that changes nothing by
// itself; null for the others.
const char* CapabilityNote(TW_UINT16 id);
// The bytes one item takes in this source's containers (strings without TWAIN's padding).
TW_UINT32 ItemSize(TW_UINT16 type);
