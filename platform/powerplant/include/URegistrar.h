// The registrar: the creators of the classes a layout names, by class id. Windows are made
// from what their layout says of them; panes from their layout stream (the common pane data,
// then the class's own); attachments from their class data; control implementations for a
// control pane and a system control kind.
#pragma once
#include "PP_Types.h"

class LAttachment;
class LCommander;
class LControl;
class LControlImp;
class LPane;
class LStream;
class LWindow;
struct SWindowInfo;

class URegistrar {
 public:
  typedef LWindow* (*WindowCreator)(const SWindowInfo& info, LCommander* super);
  typedef LPane* (*PaneCreator)(LStream* stream);
  typedef LAttachment* (*AttachmentCreator)(LStream* stream);
  typedef LControlImp* (*ControlImpCreator)(LControl* pane, UInt32 kind);

  URegistrar() = delete;
  static void RegisterClass(ClassIDT id, WindowCreator creator);
  static void RegisterClass(ClassIDT id, PaneCreator creator);
  static void RegisterClass(ClassIDT id, AttachmentCreator creator);
  static void RegisterClass(ClassIDT id, ControlImpCreator creator);
  static WindowCreator Find(ClassIDT id);
  static PaneCreator FindPane(ClassIDT id);
  static AttachmentCreator FindAttachment(ClassIDT id);
  static ControlImpCreator FindControlImp(ClassIDT id);
  // The class library's own panes and implementations (done once, before any layout is read).
  static void RegisterLibraryClasses();
};

// A creator for a class with a stream constructor.
template <class T>
LPane* CreatePaneFromStream(LStream* stream) {
  return new T(stream);
}
template <class T>
LAttachment* CreateAttachmentFromStream(LStream* stream) {
  return new T(stream);
}
