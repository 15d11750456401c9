// Placeholders of the grouping steps of the structure analysis, until they are built: they
// build nothing and answer 0, so a region's paragraphs, titles and objects keep the order of
// the paragraph sort.
#pragma once
#include "ReadingOrderRecords.h"

int ocrGetSameDangumiGRP(Ro* region);
int ocrGetTitleDang(Ro* region);
int ocrGetHonbunDang(Ro* region);
int ocrGetDangumi(Ro* region);
int ocrGetNews(Ro* region);
