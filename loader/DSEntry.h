// The data source bundle's entry: identity answers, the one-process guard, loading the
// framework and forwarding every other triplet to its entry table.
#pragma once
#include "MacTypes.h"
#include "TWAIN/TWAIN.h"

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG,
                                                                      TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

void MakeIdentity(TW_IDENTITY& identity);
OSErr LoadTPM();
void UnloadTPM();
void ShowAlertDialogMessage(const unsigned char* message, const unsigned char* explanation, short alertType,
                            unsigned short position);
bool CheckIndentity(TW_IDENTITY& identity);
