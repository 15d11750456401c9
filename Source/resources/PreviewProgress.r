# The progress dialog of a preview: the bar 'pPrg', the percentage 'pPrc' and the cancel
# button 'PCaB' (also the dialog's cancel button for Escape and Command-period).
layout 209 "preview progress" {
  window 'Pred' {
    frame 200 362 290 662 class 4 title "Preview"
    pane 'prog' 'pPrg' {
      frame 20 20 36 230
      data { message: u32 0 value: i32 0 min: i32 0 max: i32 100 }
    }
    pane 'capt' 'pPrc' {
      frame 20 240 36 285
      data { text: pstr "0%" traits: i16 0 }
    }
    pane 'push' 'PCaB' {
      frame 52 200 72 280
      data { message: type 'PCaB' value: i32 0 min: i32 0 max: i32 1 kind: u8 2 title: pstr "Cancel" }
    }
  }
}
