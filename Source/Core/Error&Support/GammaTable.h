// A 16-bit power-law table: entry i of `width` is the integer part of
// (height - 1) x (i / (width - 1)) ^ (1 / gamma). Fewer than two entries or a gamma at or
// below 0 give a linear table. Returns 0 (paramErr without a table).
#pragma once

long Create_GammaTable(unsigned short* table, long width, long height, double gamma);
