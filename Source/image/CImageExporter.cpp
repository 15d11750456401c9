/*
 * Makes the exporter constructed last the shared one; a destructor clears the pointer only while
 * it still names its own object, so a newer exporter stays registered.
 */
#include "CImageExporter.h"

CImageExporter* CImageExporter::sExporter = nullptr;

CImageExporter::CImageExporter() { sExporter = this; }

CImageExporter::~CImageExporter() {
  if (sExporter == this) sExporter = nullptr;
}
