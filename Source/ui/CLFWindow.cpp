#include "CLFWindow.h"

bool CLFWindow::sClickContent = false;

void CLFWindow::Initialize() { sClickContent = false; }
void CLFWindow::Terminate() { sClickContent = false; }
