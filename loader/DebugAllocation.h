// A debug allocation pair kept for diagnostics; nothing in the system calls it.
#pragma once

char* _kNewPtr(long size, char const* file, int line);
void _kDisposePtr(char* block);
