# Resources of the scanner object.

# The model's properties: a word, then the flags 1 to 7 a byte each at every other offset.
# 4: 16-bit output; 5: a silent mode; 7: no dust removal on film (there is no film unit).
resource 'LFtp' 128 "model properties" {
  u32 0
  u8 0 u8 0  u8 0 u8 0  u8 0 u8 0  u8 1 u8 0  u8 0 u8 0  u8 0 u8 0  u8 1 u8 0
}

# The window of the document-area check: its text 'auTo' (list 17062) and the stop button
# 'lpCl' (also Escape and Command-period).
layout 208 "document check" {
  window 'LFwn' {
    frame 250 312 330 712 class 4 title "Document check"
    pane 'capt' 'auTo' { frame 16 20 32 380 data { text: pstr "" traits: i16 0 } }
    pane 'push' 'lpCl' {
      frame 46 300 66 380
      data { message: type 'lpCl' value: i32 0 min: i32 0 max: i32 1 kind: u8 2 title: pstr "Stop" }
    }
  }
}

resource 'STR#' 17062 "document check" { "Looking for a document on the glass..." }
