// Scope objects that save and restore the current graphics port and device.
#pragma once
#include "Quickdraw.h"

class StGrafPortSaver {
 public:
  StGrafPortSaver() { GetPort(&mSaved); }
  explicit StGrafPortSaver(GrafPtr port) {
    GetPort(&mSaved);
    if (port) SetPort(port);
  }
  ~StGrafPortSaver() { SetPort(mSaved); }
  StGrafPortSaver(const StGrafPortSaver&) = delete;
  StGrafPortSaver& operator=(const StGrafPortSaver&) = delete;

 private:
  GrafPtr mSaved = nullptr;
};

class StGDeviceSaver {
 public:
  explicit StGDeviceSaver(GDHandle device = nullptr) : mSaved(GetGDevice()) {
    if (device) SetGDevice(device);
  }
  ~StGDeviceSaver() { SetGDevice(mSaved); }
  StGDeviceSaver(const StGDeviceSaver&) = delete;
  StGDeviceSaver& operator=(const StGDeviceSaver&) = delete;

 private:
  GDHandle mSaved;
};
