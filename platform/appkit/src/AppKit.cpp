/*
 * Keeps window wrappers and autorelease pools as counted plain objects. Windows are listed in
 * gWindows from alloc until their last release, while gKey and gMain point at the current key and
 * main window. Pools hold nothing and only move two counters, which the hooks at the end report.
 */
#include "AppKit.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Application {
  int unused;
};

// Guards gWindows, gKey, gMain and gPools; tPoolDepth is per thread and needs no lock.
std::mutex gLock;
Application gApplication;
// Every wrapper stays listed until released, so none is ever lost to the leak checker.
std::vector<NSWindow*> gWindows;
NSWindow* gKey = nullptr;
NSWindow* gMain = nullptr;
long gPools = 0;
thread_local long tPoolDepth = 0;

}  // namespace

void* NSApp = nullptr;

NSWindow* NSWindow::alloc() {
  auto* w = new NSWindow();
  std::lock_guard<std::mutex> g(gLock);
  gWindows.push_back(w);
  return w;
}

NSWindow* NSWindow::initWithWindowRef(WindowRef window) {
  mWindow = window;
  return this;
}

void NSWindow::orderFront(void*) {
  mVisible = true;
  if (IsValidWindowPtr(mWindow)) BringToFront(mWindow);
}

void NSWindow::orderOut(void*) {
  mVisible = false;
  std::lock_guard<std::mutex> g(gLock);
  // A hidden window gives up both roles, and no other window takes them over.
  if (gKey == this) gKey = nullptr;
  if (gMain == this) gMain = nullptr;
}

void NSWindow::makeKeyWindow() {
  std::lock_guard<std::mutex> g(gLock);
  gKey = this;
}

void NSWindow::makeMainWindow() {
  std::lock_guard<std::mutex> g(gLock);
  gMain = this;
}

bool NSWindow::isKeyWindow() const {
  std::lock_guard<std::mutex> g(gLock);
  return gKey == this;
}

bool NSWindow::isMainWindow() const {
  std::lock_guard<std::mutex> g(gLock);
  return gMain == this;
}

void NSWindow::release() {
  std::lock_guard<std::mutex> g(gLock);
  // mRefs starts at 1, so after one retain the first release returns here and the second destroys
  // the wrapper.
  if (--mRefs > 0) return;
  if (gKey == this) gKey = nullptr;
  if (gMain == this) gMain = nullptr;
  // Unlisted before deletion, so gWindows never holds a dangling pointer.
  gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), this), gWindows.end());
  delete this;
}

NSAutoreleasePool* NSAutoreleasePool::alloc() {
  std::lock_guard<std::mutex> g(gLock);
  ++gPools;
  return new NSAutoreleasePool();
}

NSAutoreleasePool* NSAutoreleasePool::init() {
  // The depth rises here, not in alloc, so release belongs on the thread that called init.
  ++tPoolDepth;
  return this;
}

void NSAutoreleasePool::release() {
  --tPoolDepth;
  {
    std::lock_guard<std::mutex> g(gLock);
    --gPools;
  }
  delete this;
}

extern "C" {

void KoraAppKitSetCocoaHost(Boolean cocoa) { NSApp = cocoa ? &gApplication : nullptr; }

long KoraAppKitLiveWindows(void) {
  std::lock_guard<std::mutex> g(gLock);
  return long(gWindows.size());
}

long KoraAppKitLivePools(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gPools;
}

long KoraAppKitPoolDepth(void) { return tPoolDepth; }

}  // extern "C"
