# The scanner's self test: the caption names the product through its one %s, the message line
# shows 17004/1 while the test runs and 17004/2 when it passed, or the device's text.
layout 205 "scanner self test" {
  window 'tsSn' {
    frame 180 320 320 720 class 4 title "Scanner Test"
    pane 'capt' 'TsTl' { frame 16 20 32 380 data { text: pstr "Test of the %s" traits: i16 0 } }
    pane 'capt' 'dMes' { frame 44 20 80 380 data { text: pstr "Click Start to test the scanner." traits: i16 0 } }
    pane 'push' 'Star' { frame 100 196 122 280 data { message: type 'Star' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Start" } }
    pane 'push' 'Clos' { frame 100 296 122 380 data { message: type 'Clos' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Close" } }
  }
}

resource 'RidL' 205 "self test controls" { u16 2 type 'Star' type 'Clos' }

resource 'STR#' 17004 "self test" { "Testing the scanner. Please wait." "The scanner works correctly." }

# The font a folder's path is measured and shortened in.
resource 'Txtr' 16010 "folder paths" {
  size: i16 10 style: i16 0 just: i16 0 mode: i16 1 red: u16 0 green: u16 0 blue: u16 0 font: pstr "Kora"
}
