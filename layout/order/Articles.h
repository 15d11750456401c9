// Articles: a region's column sets read as one article.
//
//   ocrGetNews          a title set in the middle of a larger set becomes an article with
//                       it and everything inside it; then the other sets grow into articles
//                       from their neighbours within 30 characters, unless a separating
//                       rule, a rule long against the region or a large object parts them
//   isTitleAndDangumi   a rule that only underlines a one-line title with a set beneath it
#pragma once
#include "ReadingOrderRecords.h"

int ocrGetNews(Ro* region);
int isTitleAndDangumi(const Ro* table, int n, const Ro* a, const Ro* b, int rule, int dir);
