// Placeholders of the grouping steps: paragraph groups, column sets, body chains and articles
// are not built yet.
#include "PendingStructure.h"

int ocrGetSameDangumiGRP(Ro* /*region*/) { return 0; }
int ocrGetTitleDang(Ro* /*region*/) { return 0; }
int ocrGetHonbunDang(Ro* /*region*/) { return 0; }
int ocrGetDangumi(Ro* /*region*/) { return 0; }
int ocrGetNews(Ro* /*region*/) { return 0; }
