// Keeps a second process from driving the scanner: a 16-byte System V segment keyed on the
// data source bundle's resolved path ({u8 in use, 3 reserved, i32 holder pid, u64 the holder's
// start time in clock ticks after boot, 0 when unknown}; native byte order), read and written
// only under a named semaphore. A process id is reused within minutes on a busy machine, so a
// holder counts as alive only while a process of its id started when it did.
#pragma once

bool CreateSharedMemory();
bool IsUnusedLumiform();
void DeleteSharedMemory();
