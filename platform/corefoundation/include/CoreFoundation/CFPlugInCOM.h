// The COM-style interface conventions of plug-ins: every interface begins with the IUnknown
// functions, reached through a pointer to the table at the start of the object.
#pragma once
#include "CoreFoundation/CFPlugIn.h"

typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;
typedef CFUUIDBytes REFIID;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x80000002u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80000003u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80000004u);

#define IUNKNOWN_C_GUTS                                                  \
  void* _reserved;                                                       \
  HRESULT (*QueryInterface)(void* thisPointer, REFIID iid, LPVOID* ppv); \
  ULONG (*AddRef)(void* thisPointer);                                    \
  ULONG (*Release)(void* thisPointer)

struct IUnknownVTbl {
  IUNKNOWN_C_GUTS;
};

#define IUnknownUUID                                                                                   \
  CFUUIDGetConstantUUIDWithBytes(nullptr, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, \
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
