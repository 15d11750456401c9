// Placeholder of the reading-order structure analysis, until it is built.
#pragma once

int ocrAnalyzeStructure(int flowFlag);
