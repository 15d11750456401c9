// The class library's desktop: the windows of the class library as a whole.
#pragma once

class LWindow;

class UDesktop {
 public:
  UDesktop() = delete;
  // Deactivates every window object (before a window of the driver's own comes up).
  static void Deactivate();
  // Activates the front window object that is not modal again.
  static void Activate();
  // The frontmost visible modal window object, null when there is none.
  static LWindow* FetchTopModal();
  // The frontmost visible regular window object, null when there is none.
  static LWindow* FetchTopRegular();
};
