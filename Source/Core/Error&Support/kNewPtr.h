// Zero-filled memory blocks kept locked in handles.
#pragma once

char* kNewPtr(long size);
void kDisposePtr(char* block);
