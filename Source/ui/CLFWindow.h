// The base of every driver window: the driver's window groups and the click-in-content flag.
// The windows themselves come with the main window; until then there are no groups to make.
#pragma once

class CLFWindow {
 public:
  CLFWindow() = delete;

  static void Initialize();
  static void Terminate();
  // True while a driver window is handling a click in its content.
  static bool IsClickContent() { return sClickContent; }

 private:
  static bool sClickContent;
};
