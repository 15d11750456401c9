# The windows shown while the scanner calibrates: a message, no controls. The second is for a
# model whose device type 1 flag is set.
layout 206 "calibration" {
  window 'LFwn' {
    frame 250 312 320 712 class 4 title "Calibration"
    pane 'capt' 'cMsg' { frame 16 20 32 380 data { text: pstr "Calibrating the scanner." traits: i16 0 } }
    pane 'capt' 'cWai' { frame 38 20 54 380 data { text: pstr "Please wait..." traits: i16 0 } }
  }
}

layout 207 "calibration, device type 1" {
  window 'LFwn' {
    frame 250 312 320 712 class 4 title "Calibration"
    pane 'capt' 'cMsg' { frame 16 20 32 380 data { text: pstr "Calibrating the scanner and its light source." traits: i16 0 } }
    pane 'capt' 'cWai' { frame 38 20 54 380 data { text: pstr "Please wait..." traits: i16 0 } }
  }
}
