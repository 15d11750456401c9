// Keeps a second process from driving the scanner: an 8-byte System V segment keyed on the
// data source bundle's resolved path ({u8 in use, 3 reserved, i32 holder pid}), read and written
// only under a named semaphore.
#pragma once

bool CreateSharedMemory();
bool IsUnusedLumiform();
void DeleteSharedMemory();
