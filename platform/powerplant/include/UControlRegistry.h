// The registry of the control implementations that draw through the Appearance Manager: the
// implementation a control pane of a layout asks for by class id.
#pragma once

class UControlRegistry {
 public:
  UControlRegistry() = delete;
  static void RegisterAMClasses();
};
