// Placeholder of the reading-order structure analysis: it builds nothing under the page root,
// so the ordering finds no children and every section keeps the order it came with.
#include "PendingStructure.h"

int ocrAnalyzeStructure(int /*flowFlag*/) { return 0; }
