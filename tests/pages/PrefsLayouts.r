# A window of the preferences class that holds only the folder caption and its button, for the
# folder choice; the caption is 200 pixels wide.
layout 1400 "temporary folder" {
  window 'preW' {
    frame 100 100 200 420 class 6 title "Folder"
    pane 'capt' 'TmpF' { frame 20 20 36 220 data { text: pstr "" traits: i16 0 } }
    pane 'push' 'TmpB' { frame 50 20 72 120 data { message: type 'TmpB' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Choose" } }
  }
}
resource 'RidL' 1400 "temporary folder controls" { u16 1 type 'TmpB' }
