// The cursor of the class library.
#pragma once

class UCursor {
 public:
  UCursor() = delete;
  // The arrow becomes the cursor.
  static void InitTheCursor();
};
