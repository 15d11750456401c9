# The about window: the scanner's name 'devN' (item 4 of string list 16050, or 16051 for the
# second model) and the caption 'vLLD' that the device layer's version is appended to.
layout 204 "about" {
  window 'dlog' {
    frame 160 312 290 712 class 4 title "About"
    pane 'capt' 'devN' {
      frame 20 20 36 380
      data { text: pstr "" traits: i16 0 }
    }
    pane 'capt' 'vLLD' {
      frame 50 20 66 380
      data { text: pstr "Device layer version " traits: i16 0 }
    }
    pane 'push' 'okay' {
      frame 94 300 114 380
      data { message: i32 -1000 value: i32 0 min: i32 0 max: i32 1 kind: u8 3 title: pstr "OK" }
    }
  }
}
