# The names of the simple mode's fixed items, by the name index of their descriptor rows.

resource 'STR#' 17080 "image sources" {
  "Color Photo" "Color Document" "Black & White Document" "Grayscale Photo" "Color Film, Type 1" "Color Film, Type 2"
}

resource 'STR#' 17081 "purposes" { "" "Screen" "" "Print" "Fax or OCR" }

# Index 8 is used by no row.
resource 'STR#' 17082 "output sizes" {
  "Free Crop" "Photo 127 x 89 mm" "Photo 178 x 127 mm" "Photo 4 x 6 in" "Postcard" "A4" "Letter" ""
  "640 x 480 pixels" "800 x 600 pixels" "1024 x 768 pixels" "1600 x 1200 pixels" "2048 x 1536 pixels"
}

# The entry that ends the output-size menu of the print and screen purposes.
resource 'STR#' 17083 "custom-size entry" { "Custom Size..." }

# The name suggested for a new custom size; the next ones get "-2" to "-10".
resource 'STR#' 17084 "custom-size base name" { "Custom" }

# The controls the simple page listens to.
resource 'RidL' 129 "simple page controls" {
  u16 5
  type 'sIms' type 'sPps' type 'sOsz' type 'sAsp' type 'MuPh'
}

# The units of the custom-size dialog: print sizes, then screen sizes.
resource 'MENU' 17003 "print size units" {
  id: i16 17003 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "cm" u8 0 u8 0 u8 0 u8 0
  pstr "inches" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 17004 "screen size units" {
  id: i16 17004 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "pixels" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'STR#' 16110 "custom-size dialog tips" {
  "The name of the output size."
  "The width of the output size."
  "The height of the output size."
  "The unit of the width and height."
  "Your output sizes. Select one to see or delete it."
  "Keeps the changes and closes the window."
  "Deletes the selected output size."
  "Adds the output size, or replaces the one of the same name."
  "Closes the window without keeping the changes."
}

# The custom output-size dialog: the entry on the left, the list of sizes on the right in its
# list box with a scroll bar.
layout 138 "custom output sizes" {
  window 'CSwi' {
    frame 200 300 492 720 class 6 title "Custom Output Sizes"
    pane 'capt' 'cNaL' { frame 19 16 35 80 data { text: pstr "Name" traits: i16 0 } }
    pane 'LFet' 'Taru' { frame 14 86 34 260 data { text: pstr "" traits: i16 0 most: i16 63 filter: u8 0 message: type 'TARU' options: u32 0 } }
    pane 'capt' 'cWiL' { frame 49 16 65 80 data { text: pstr "Width" traits: i16 0 } }
    pane 'LFet' 'Haba' { frame 44 86 64 170 data { text: pstr "" traits: i16 0 most: i16 8 filter: u8 0 message: type 'HABA' options: u32 1 } }
    pane 'capt' 'cHeL' { frame 79 16 95 80 data { text: pstr "Height" traits: i16 0 } }
    pane 'LFet' 'Taka' { frame 74 86 94 170 data { text: pstr "" traits: i16 0 most: i16 8 filter: u8 0 message: type 'TAKA' options: u32 1 } }
    pane 'capt' 'cUnL' { frame 110 16 126 80 data { text: pstr "Unit" traits: i16 0 } }
    pane 'popb' 'Cont' { frame 104 86 126 200 data { message: type 'CONT' value: i32 1 min: i32 0 max: i32 0 menu: i16 17003 } }
    pane 'push' 'Tuka' { frame 140 86 162 170 data { message: type 'TUKA' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Add" } }
    pane 'sclv' 'SerS' {
      frame 14 280 198 404
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             hLeft: i16 -1 hRight: i16 -1 vTop: i16 1 vBottom: i16 1 scrolling: type 'Seru' }
      pane 'kLst' 'Seru' {
        frame 1 1 183 108
        data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 8 unitV: i32 16 rowHeight: i16 16 traits: i16 0 }
      }
    }
    pane 'push' 'Saku' { frame 206 280 228 404 data { message: type 'SAKU' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Delete" } }
    pane 'push' 'Toji' { frame 256 210 278 300 data { message: type 'TOJI' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Close" } }
    pane 'push' 'Hozo' { frame 256 314 278 404 data { message: type 'HOZO' value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "Save" } }
  }
}

# The buttons and the unit pop-up the custom-size dialog listens to.
resource 'RidL' 138 "custom-size dialog controls" {
  u16 5
  type 'Hozo' type 'Saku' type 'Tuka' type 'Toji' type 'Cont'
}
