# The progress window of scans: a movable-modal driver window with the bar 'Prog' (0 to 100)
# and the percentage 'Perc'.
layout 200 "progress window" {
  window 'LFwn' {
    frame 200 312 262 712 class 4 title "Scanning"
    pane 'prog' 'Prog' {
      frame 20 20 36 330
      data { message: u32 0 value: i32 0 min: i32 0 max: i32 100 }
    }
    pane 'capt' 'Perc' {
      frame 20 340 36 390
      data { text: pstr "0%" traits: i16 0 }
    }
  }
}
