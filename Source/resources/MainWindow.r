# The main window: layout 128 with its panes, the pages' layouts, its strings and the controls
# its listener hears.

# Titles: 1 and 2 the tone and threshold tabs, 4 the simple tab, 5 and 6 the advanced and
# correction tabs; 7 to 10 the tabs of the preferences window.
resource 'STR#' 17002 "main window tabs" {
  "Tone" "Threshold" "" "Simple" "Settings" "Correction"
  "Start-up" "Files" "Scanner" "Color"
}
resource 'STR#' 17008 "resolution unit" { "dpi" }
resource 'STR#' 17019 "byte sizes" { "KB" "MB" "GB" }
resource 'STR#' 17085 "length units" { "in" "cm" "pixels" }

# The buttons' titles: 2 Preview, 9 and 10 Zoom and its way back, 11 and 12 the Mode button in
# advanced and simple mode, 15 the multiple-crop text, 17 the colour-mode status in simple mode.
resource 'STR#' 17001 "main window texts" {
  "" "Preview" "Brightness and contrast" "Gamma" "Levels" "Curve" "" "" "Zoom" "Full view" "Simple Mode"
  "Advanced Mode" "" "" "Multiple crop" "" "Color"
}

resource 'tab#' 128 "simple tabs" { u16 1 i16 1  i16 0 pstr "" u16 0 u16 0 u16 0 }
resource 'tab#' 129 "advanced tabs" {
  u16 1 i16 3
  i16 0 pstr "" u16 0 u16 0 u16 0
  i16 0 pstr "" u16 0 u16 0 u16 0
  i16 0 pstr "" u16 0 u16 0 u16 0
}

# The main window. Panes the window finds by id: the tab controls 1000 (simple) and 2000
# (advanced) with their panel views 1001 and 2001, the preview frame, the image pane, scroller
# and view, the two tool palettes, the buttons, the information rows.
layout 128 "main window" {
  window 'lfUI' {
    frame 40 40 640 900 class 6 title "Kora 60"
    # The advanced tool palette of flat buttons: crop, move and zoom stand in a group with the
    # hidden tDmy, which turns the three visible ones off; the rulers' button toggles.
    pane 'view' 'Tool' { frame 8 8 40 560 hidden data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'rgpv' 'TGrp' { frame 0 0 32 100 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
        pane 'fBut' 'tCrp' { frame 2 4 30 32 data { message: type 'tCrp' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 1 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20300 hover: i16 20301 size: i16 0 third: i16 0 } }
        pane 'fBut' 'tMvI' { frame 2 36 30 64 data { message: type 'tMvI' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 1 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20302 hover: i16 20303 size: i16 0 third: i16 0 } }
        pane 'fBut' 'tZom' { frame 2 68 30 96 data { message: type 'tZom' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 1 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20304 hover: i16 20305 size: i16 0 third: i16 0 } }
        pane 'fBut' 'tDmy' { frame 0 0 1 1 hidden data { message: type 'tDmy' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 1 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 0 hover: i16 0 size: i16 0 third: i16 0 } }
      }
      pane 'fBut' 'AuCr' { frame 2 104 30 132 data { message: type 'AuCr' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20306 hover: i16 20307 size: i16 0 third: i16 0 } }
      pane 'fBut' 'NePo' { frame 2 136 30 164 data { message: type 'NePo' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20308 hover: i16 20309 size: i16 0 third: i16 0 } }
      pane 'fBut' 'Mirr' { frame 2 168 30 196 data { message: type 'Mirr' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20310 hover: i16 20311 size: i16 0 third: i16 0 } }
      pane 'fBut' 't 90' { frame 2 200 30 228 data { message: type 't 90' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20314 hover: i16 20315 size: i16 0 third: i16 0 } }
      pane 'fBut' 't270' { frame 2 232 30 260 data { message: type 't270' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20312 hover: i16 20313 size: i16 0 third: i16 0 } }
      pane 'fBut' 'tRlr' { frame 2 264 30 292 data { message: type 'tRlr' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 1 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20316 hover: i16 20317 size: i16 0 third: i16 0 } }
      pane 'fBut' 'tIfo' { frame 2 296 30 324 data { message: type 'tIfo' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20318 hover: i16 20319 size: i16 0 third: i16 0 } }
      pane 'fBut' 'ThuB' { frame 2 328 30 356 data { message: type 'ThuB' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20322 hover: i16 20323 size: i16 0 third: i16 0 } }
      pane 'fBut' 'TThu' { frame 2 360 30 388 data { message: type 'TThu' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 0 hover: i16 0 size: i16 0 third: i16 0 } }
    }
    # The simple tool palette; Stol holds the mirror and the two turns.
    pane 'view' 'SToo' { frame 8 8 36 560 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'fBut' 'StIf' { frame 2 4 30 32 data { message: type 'tIfo' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20500 hover: i16 20501 size: i16 0 third: i16 0 } }
      pane 'view' 'Stol' { frame 0 36 32 132 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
        pane 'fBut' 'SMir' { frame 2 0 30 28 data { message: type 'Mirr' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20502 hover: i16 20503 size: i16 0 third: i16 0 } }
        pane 'fBut' 'St27' { frame 2 32 30 60 data { message: type 't270' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20504 hover: i16 20505 size: i16 0 third: i16 0 } }
        pane 'fBut' 'St90' { frame 2 64 30 92 data { message: type 't 90' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20506 hover: i16 20507 size: i16 0 third: i16 0 } }
      }
      pane 'fBut' 'SAuC' { frame 2 136 30 164 data { message: type 'AuCr' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20508 hover: i16 20509 size: i16 0 third: i16 0 } }
      pane 'fBut' 'SThu' { frame 2 168 30 196 data { message: type 'SThu' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20512 hover: i16 20513 size: i16 0 third: i16 0 } }
      pane 'fBut' 'STTh' { frame 2 200 30 228 data { message: type 'STTh' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 0 hover: i16 0 size: i16 0 third: i16 0 } }
    }
    # The preview frame: Preview, Zoom and Clear in its header in advanced mode, then the image
    # pane, which holds the scroller with the image view and, while shown, the rulers.
    # The frame takes whatever room the window gains; the window lays the image pane out in it.
    pane 'PFrV' 'PFrm' { frame 45 8 592 560 bind 1 1 1 1 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'push' 'PrvB' { frame 8 10 32 100 hidden data { message: type 'PrvB' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Preview" } }
      pane 'push' 'ZomB' { frame 8 108 32 198 hidden data { message: type 'ZomB' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Zoom" } }
      pane 'push' 'Cler' { frame 8 206 32 296 hidden data { message: type 'Cler' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Clear" } }
      pane 'view' 'Imge' { frame 40 10 540 540 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
        pane 'ImgS' 'ImgS' { frame 0 0 500 530 bind 1 1 1 1
          data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
                 hLeft: i16 1 hRight: i16 16 vTop: i16 1 vBottom: i16 16 scrolling: type 'ImgV' }
          pane 'ImgV' 'ImgV' { frame 1 1 485 515 bind 1 1 1 1 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 } }
        }
      }
    }
    # The settings keep their size and stay at the window's right edge.
    pane 'push' 'Mode' { frame 8 700 32 852 bind 0 1 1 0 data { message: type 'Mode' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Advanced Mode" } }
    pane 'lfTb' 1000 {
      frame 40 570 470 852 bind 0 1 1 0
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             message: i32 1000 value: i32 128 min: i32 0 max: i32 0
             kind: i16 128 traits: i16 0 title: pstr ""
             flags: u32 0 selected: u16 0xCCCC u16 0xDDDD u16 0xFFFF unselected: u16 0x9999 u16 0xAAAA u16 0xCCCC
             panel: u16 0xEEEE u16 0xEEEE u16 0xEEEE margin: u32 0 }
      pane 'mpvw' 1001 { frame 30 4 426 278 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 count: u16 1 first: i16 1281 start: u16 1 } }
    }
    pane 'lfTb' 2000 {
      frame 40 570 470 852 hidden bind 0 1 1 0
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             message: i32 2000 value: i32 129 min: i32 0 max: i32 0
             kind: i16 128 traits: i16 0 title: pstr ""
             flags: u32 0 selected: u16 0xCCCC u16 0xDDDD u16 0xFFFF unselected: u16 0x9999 u16 0xAAAA u16 0xCCCC
             panel: u16 0xEEEE u16 0xEEEE u16 0xEEEE margin: u32 0 }
      pane 'mpvw' 2001 { frame 30 4 426 278 hidden data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 count: u16 4 first: i16 1282 second: i16 1283 third: i16 1284 fourth: i16 1285 start: u16 1 } }
    }
    # The information rows under the settings: the purpose, the colour mode with its icon and
    # the resolution with its own on the left; the output's width, height and size of data on
    # the right, each with its icon.
    pane 'view' 'stPl' { frame 476 570 552 852 bind 0 1 1 0 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'capt' 'stPt' { frame 2 22 18 140 data { text: pstr "Purpose" traits: i16 0 } }
      pane 'LFic' 'stCI' { frame 18 2 34 18 data { message: type 'stCI' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
      pane 'capt' 'stCM' { frame 20 22 36 140 data { text: pstr "Color" traits: i16 0 } }
      pane 'LFic' 'stRe' { frame 36 2 52 18 data { message: type 'stRe' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
      pane 'capt' 'stRs' { frame 38 22 54 140 data { text: pstr "Resolution" traits: i16 0 } }
      pane 'capt' 'stHz' { frame 2 162 18 280 data { text: pstr "Width" traits: i16 0 } }
      pane 'capt' 'stVt' { frame 20 162 36 280 data { text: pstr "Height" traits: i16 0 } }
      pane 'capt' 'stIS' { frame 38 162 54 280 data { text: pstr "Size" traits: i16 0 } }
      pane 'LFic' 'stHo' { frame 0 142 16 158 data { message: type 'stHo' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
      pane 'LFic' 'stVe' { frame 18 142 34 158 data { message: type 'stVe' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
      pane 'LFic' 'stSz' { frame 36 142 52 158 data { message: type 'stSz' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
    }
    # Scan keeps to the window's bottom right corner, level with the preview's foot.
    pane 'push' 'Scan' { frame 560 760 584 840 hidden bind 0 0 1 1 data { message: type 'Scan' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Scan" } }
  }
}

# The simple page: the three choices, each with its caption, then the multiple photos and
# the page's own Preview and Scan.
layout 1281 "simple page" {
  pane 'PgSi' 'PgSi' { frame 0 0 396 274 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'capt' 'sImL' { frame 14 8 30 78 data { text: pstr "Source" traits: i16 0 } }
    pane 'popb' 'sIms' { frame 8 82 30 270 data { message: type 'sIms' value: i32 0 min: i32 0 max: i32 0 menu: i16 0 } }
    pane 'capt' 'sPpL' { frame 40 8 56 78 data { text: pstr "Purpose" traits: i16 0 } }
    pane 'popb' 'sPps' { frame 34 82 56 270 data { message: type 'sPps' value: i32 0 min: i32 0 max: i32 0 menu: i16 0 } }
    pane 'capt' 'sOsL' { frame 66 8 82 78 data { text: pstr "Size" traits: i16 0 } }
    pane 'popb' 'sOsz' { frame 60 82 82 240 data { message: type 'sOsz' value: i32 0 min: i32 0 max: i32 0 menu: i16 0 } }
    pane 'fBut' 'sAsp' { frame 60 246 82 270 data { message: type 'sAsp' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20400 hover: i16 20400 size: i16 0 third: i16 0 } }
    pane 'sepl' 'Sepl' { frame 92 8 96 270 }
    pane 'push' 'MuPh' { frame 104 8 126 180 data { message: type 'MuPh' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Multiple photos..." } }
    pane 'push' 'Prev' { frame 230 8 252 130 data { message: type 'PrvB' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Preview" } }
    pane 'push' 'SScn' { frame 230 144 252 266 data { message: type 'Scan' value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "Scan" } }
  }
}

# The advanced page: each row's caption at the left; the sizes in a grid under their column
# titles, the input (crop) row above the output row, each with the link between its width and
# height; the film size, which the flatbed has no use for, stays hidden.
layout 1282 "advanced page" {
  pane 'PgMi' 'PgMi' { frame 0 0 396 274 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'capt' 'aIsT' { frame 14 8 30 70 data { text: pstr "Source" traits: i16 0 } }
    pane 'popb' 'aIms' { frame 8 74 30 270 data { message: type 'aIms' value: i32 1 min: i32 1 max: i32 1 menu: i16 16026 } }
    pane 'capt' 'aCMT' { frame 40 8 56 70 data { text: pstr "Mode" traits: i16 0 } }
    pane 'popb' 'aCMd' { frame 34 74 56 270 data { message: type 'CrMd' value: i32 0 min: i32 0 max: i32 0 menu: i16 16022 } }
    pane 'capt' 'aRsT' { frame 66 8 82 70 data { text: pstr "Resolution" traits: i16 0 } }
    pane 'popb' 'aRes' { frame 60 74 82 156 data { message: type 'Reso' value: i32 0 min: i32 0 max: i32 0 menu: i16 16030 } }
    pane 'LFet' 'aCRs' { frame 61 160 81 214 data { text: pstr "300" traits: i16 0 most: i16 8 filter: u8 0 message: type 'aCRs' options: u32 1 } }
    pane 'capt' 'aDpT' { frame 66 218 82 268 data { text: pstr "dpi" traits: i16 0 } }
    pane 'capt' 'aTsL' { frame 92 8 108 70 data { text: pstr "Size" traits: i16 0 } }
    pane 'popb' 'aPSz' { frame 86 74 108 270 data { message: type 'PSiz' value: i32 0 min: i32 0 max: i32 0 menu: i16 16040 } }
    pane 'popb' 'aFSz' { frame 86 74 108 270 hidden data { message: type 'aFSz' value: i32 0 min: i32 0 max: i32 0 menu: i16 0 } }
    pane 'capt' 'aTiW' { frame 114 76 130 124 data { text: pstr "Width" traits: i16 0 } }
    pane 'capt' 'aTiH' { frame 114 130 130 178 data { text: pstr "Height" traits: i16 0 } }
    pane 'capt' 'aTiU' { frame 114 202 130 270 data { text: pstr "Unit" traits: i16 0 } }
    pane 'capt' 'aPrW' { frame 135 8 151 70 data { text: pstr "Input" traits: i16 0 } }
    pane 'LFet' 'aWid' { frame 130 74 150 126 data { text: pstr "0" traits: i16 0 most: i16 8 filter: u8 0 message: type 'aWid' options: u32 1 } }
    pane 'LFet' 'aHei' { frame 130 128 150 180 data { text: pstr "0" traits: i16 0 most: i16 8 filter: u8 0 message: type 'aHei' options: u32 1 } }
    pane 'LFic' 'Cha1' { frame 132 181 148 197 data { message: type 'Cha1' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
    pane 'popb' 'aUnt' { frame 129 200 151 270 data { message: type 'Unit' value: i32 0 min: i32 0 max: i32 0 menu: i16 16042 } }
    pane 'capt' 'aPrT' { frame 161 8 177 70 data { text: pstr "Output" traits: i16 0 } }
    pane 'LFet' 'aWiS' { frame 156 74 176 126 data { text: pstr "0" traits: i16 0 most: i16 8 filter: u8 0 message: type 'aWiS' options: u32 1 } }
    pane 'LFet' 'aHeS' { frame 156 128 176 180 data { text: pstr "0" traits: i16 0 most: i16 8 filter: u8 0 message: type 'aHeS' options: u32 1 } }
    pane 'LFic' 'Cha2' { frame 158 181 174 197 data { message: type 'Cha2' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
    pane 'cbox' 'KPro' { frame 180 74 198 270 data { message: type 'Prop' value: i32 0 min: i32 0 max: i32 1 title: pstr "Keep proportions" } }
    pane 'capt' 'aTiP' { frame 209 8 225 70 data { text: pstr "Scale" traits: i16 0 } }
    pane 'LFet' 'aSca' { frame 204 74 224 120 data { text: pstr "100" traits: i16 0 most: i16 8 filter: u8 0 message: type 'aSca' options: u32 1 } }
    pane 'larr' 'arSc' { frame 202 120 226 136 data { message: type 'ArrS' value: i32 100 min: i32 25 max: i32 400 } }
    pane 'capt' 'aPer' { frame 209 138 225 152 data { text: pstr "%" traits: i16 0 } }
    pane 'slid' 'vScl' { frame 204 154 224 270 data { message: type 'vScl' value: i32 100 min: i32 1 max: i32 3200 } }
    pane 'capt' 'aPrS' { frame 0 0 0 0 data { text: pstr "" traits: i16 0 } }
    pane 'sepl' 'aSep' { frame 232 8 236 270 }
    pane 'push' 'MuCp' { frame 242 8 264 134 data { message: type 'MuCp' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Multiple crop" } }
    pane 'push' 'RsMc' { frame 242 142 264 268 data { message: type 'RsMc' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Single crop" } }
    pane 'cbox' 'aMul' { frame 270 8 288 136 data { message: type 'aMul' value: i32 0 min: i32 0 max: i32 1 title: pstr "Multiple crop" } }
    pane 'capt' 'inDx' { frame 274 142 290 268 data { text: pstr "" traits: i16 0 } }
  }
}

# The correction page: the eight controls of the corrections, each row's caption at the left.
# The film adapter's controls stay hidden on the flatbed.
layout 1283 "correction page" {
  pane 'PgDv' 'PgDv' { frame 0 0 396 274 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'capt' 'LFad' { frame 14 8 30 112 data { text: pstr "Color restoration" traits: i16 0 } }
    pane 'popb' 'aFaC' { frame 8 116 30 270 data { message: type 'FadC' value: i32 0 min: i32 0 max: i32 0 menu: i16 16044 } }
    pane 'capt' 'LGra' { frame 40 8 56 112 data { text: pstr "Grain reduction" traits: i16 0 } }
    pane 'popb' 'aGrC' { frame 34 116 56 270 data { message: type 'GraC' value: i32 0 min: i32 0 max: i32 0 menu: i16 16045 } }
    pane 'capt' 'aRDT' { frame 66 8 82 112 data { text: pstr "Dust removal" traits: i16 0 } }
    pane 'popb' 'aReD' { frame 60 116 82 270 data { message: type 'ReDS' value: i32 0 min: i32 0 max: i32 0 menu: i16 16043 } }
    pane 'capt' 'aFil' { frame 93 8 109 112 data { text: pstr "Filters" traits: i16 0 } }
    pane 'cbox' 'aFDe' { frame 88 116 106 270 data { message: type 'FDes' value: i32 0 min: i32 0 max: i32 1 title: pstr "Descreen" } }
    pane 'cbox' 'aFUn' { frame 110 116 128 270 data { message: type 'FUns' value: i32 0 min: i32 0 max: i32 1 title: pstr "Unsharp mask" } }
    pane 'sepl' 'dSep' { frame 138 8 142 270 }
    pane 'cbox' 'CaES' { frame 150 8 168 270 data { message: type 'CaES' value: i32 0 min: i32 0 max: i32 1 title: pstr "Calibrate before every scan" } }
    pane 'push' 'Calb' { frame 174 8 196 134 data { message: type 'Calb' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Calibrate" } }
    pane 'push' 'Pref' { frame 174 142 196 268 data { message: type 'Pref' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Preferences..." } }
    pane 'cbox' 'adEx' { frame 208 8 226 200 hidden data { message: type 'adEx' value: i32 0 min: i32 0 max: i32 1 title: pstr "Extra" } }
    pane 'cbox' 'AExp' { frame 230 8 248 200 hidden data { message: type 'AExp' value: i32 0 min: i32 0 max: i32 1 title: pstr "Exposure" } }
    pane 'push' 'svAG' { frame 250 8 272 130 hidden data { message: type 'svAG' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Save" } }
    pane 'push' 'ExAd' { frame 250 140 272 266 hidden data { message: type 'ExAd' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Apply" } }
  }
}

# The tone page: the mode radios, the shown panel's title, the channel, the panels 134 to 137
# in 'TnPn', automatic tone, the resets and the tone files.
layout 1284 "tone page" {
  pane 'PgTn' 'PgTn' { frame 0 0 396 274 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'rgpv' 'TnMd' { frame 4 4 24 270 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'rdbt' 'TnBC' { frame 0 0 20 66 data { message: type 'TnBC' value: i32 1 min: i32 0 max: i32 1 title: pstr "B/C" } }
      pane 'rdbt' 'TnGm' { frame 0 66 20 132 data { message: type 'TnGm' value: i32 0 min: i32 0 max: i32 1 title: pstr "Gamma" } }
      pane 'rdbt' 'TnHg' { frame 0 132 20 198 data { message: type 'TnHg' value: i32 0 min: i32 0 max: i32 1 title: pstr "Levels" } }
      pane 'rdbt' 'TnCv' { frame 0 198 20 266 data { message: type 'TnCv' value: i32 0 min: i32 0 max: i32 1 title: pstr "Curve" } }
    }
    pane 'capt' 'Ttle' { frame 28 8 60 266 data { text: pstr "" traits: i16 0 } }
    pane 'fBut' 'TCha' { frame 62 8 82 28 data { message: type 'TCha' value: i32 0 min: i32 0 max: i32 0 behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr "" options: u16 0 normal: i16 20114 hover: i16 20114 size: i16 0 third: i16 0 } }
    pane 'capt' 'ChNa' { frame 67 32 83 100 data { text: pstr "Channel" traits: i16 0 } }
    pane 'popb' 'TnCn' { frame 62 104 82 266 data { message: type 'TnCn' value: i32 1 min: i32 0 max: i32 0 menu: i16 17020 } }
    pane 'mpvw' 'TnPn' { frame 86 4 296 270 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 count: u16 4 first: i16 134 second: i16 135 third: i16 136 fourth: i16 137 start: u16 1 } }
    pane 'capt' 'Autn' { frame 305 8 321 98 data { text: pstr "Auto tone" traits: i16 0 } }
    pane 'push' 'TnAu' { frame 300 100 320 154 data { message: type 'TnAu' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Auto" } }
    pane 'push' 'TnAb' { frame 300 158 320 212 data { message: type 'TnAb' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Again" } }
    pane 'push' 'TnAr' { frame 300 216 320 266 data { message: type 'TnAr' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Off" } }
    pane 'push' 'aTRe' { frame 324 8 346 130 data { message: type 'TRes' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Reset" } }
    pane 'push' 'aTRA' { frame 324 140 346 266 data { message: type 'TReA' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Reset all" } }
    pane 'push' 'ToLo' { frame 350 8 372 130 data { message: type 'ToLo' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Load" } }
    pane 'push' 'ToSa' { frame 350 140 372 266 data { message: type 'ToSa' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Save" } }
  }
}

# Panel 1: brightness and contrast, levels 1 to 255 with 128 neutral; the fields show the
# level less 128.
layout 134 "tone panel, brightness and contrast" {
  pane 'GamV' 'TnV1' { frame 4 70 120 196 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 histogram: u32 0 } }
  pane 'capt' 'TnLB' { frame 128 4 144 90 data { text: pstr "Brightness" traits: i16 0 } }
  pane 'LFet' 'TnBe' { frame 124 150 142 200 data { text: pstr "0" traits: i16 0 most: i16 4 filter: u8 0 message: type 'TnBe' options: u32 1 } }
  pane 'larr' 'arBe' { frame 122 204 144 220 data { message: type 'ArBr' value: i32 128 min: i32 1 max: i32 255 } }
  pane 'slid' 'TnBr' { frame 146 4 162 262 data { message: type 'TnBr' value: i32 128 min: i32 1 max: i32 255 } }
  pane 'capt' 'TnLC' { frame 170 4 186 90 data { text: pstr "Contrast" traits: i16 0 } }
  pane 'LFet' 'TnCe' { frame 166 150 184 200 data { text: pstr "0" traits: i16 0 most: i16 4 filter: u8 0 message: type 'TnCe' options: u32 1 } }
  pane 'larr' 'arCe' { frame 164 204 186 220 data { message: type 'ArCr' value: i32 128 min: i32 1 max: i32 255 } }
  pane 'slid' 'TnCo' { frame 188 4 204 262 data { message: type 'TnCo' value: i32 128 min: i32 1 max: i32 255 } }
}

# Panel 2: gamma 0.10 to 10.00, the slider in hundredths; the arrows step by 0.01.
layout 135 "tone panel, gamma" {
  pane 'GamV' 'TnV2' { frame 4 70 120 196 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 histogram: u32 0 } }
  pane 'capt' 'TnLG' { frame 128 4 144 90 data { text: pstr "Gamma" traits: i16 0 } }
  pane 'LFet' 'TnMG' { frame 124 150 142 200 data { text: pstr "1.80" traits: i16 0 most: i16 5 filter: u8 0 message: type 'TnMG' options: u32 0 } }
  pane 'larr' 'ArMG' { frame 122 204 144 220 data { message: type 'ArrM' value: i32 0 min: i32 -1 max: i32 1 } }
  pane 'slid' 'TnGa' { frame 146 4 162 262 data { message: type 'TnGa' value: i32 180 min: i32 10 max: i32 1000 } }
  pane 'capt' 'TnLL' { frame 170 4 186 90 data { text: pstr "1 / Gamma" traits: i16 0 } }
  pane 'LFet' 'TnLF' { frame 166 150 184 200 data { text: pstr "0.56" traits: i16 0 most: i16 5 filter: u8 0 message: type 'TnLF' options: u32 0 } }
  pane 'larr' 'ArLF' { frame 164 204 186 220 data { message: type 'ArrS' value: i32 0 min: i32 -1 max: i32 1 } }
}

# Panel 3: black, middle and white points over the histogram, and the pickers, which stand in
# one group with the hidden 'Dumy' that turns them all off.
layout 136 "tone panel, levels" {
  pane 'GamV' 'TnV3' { frame 4 4 100 262 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 histogram: u32 1 } }
  pane 'HstC' 'Hstc' { frame 102 4 126 262 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 } }
  pane 'LFet' 'TnHB' { frame 132 4 150 44 data { text: pstr "0" traits: i16 0 most: i16 3 filter: u8 0 message: type 'TnHB' options: u32 1 } }
  pane 'larr' 'ArHB' { frame 130 46 152 62 data { message: type 'Arrb' value: i32 0 min: i32 0 max: i32 255 } }
  pane 'LFet' 'TnHM' { frame 132 96 150 136 data { text: pstr "128" traits: i16 0 most: i16 3 filter: u8 0 message: type 'TnHM' options: u32 1 } }
  pane 'larr' 'ArHM' { frame 130 138 152 154 data { message: type 'Arrm' value: i32 128 min: i32 0 max: i32 255 } }
  pane 'LFet' 'TnHW' { frame 132 200 150 240 data { text: pstr "255" traits: i16 0 most: i16 3 filter: u8 0 message: type 'TnHW' options: u32 1 } }
  pane 'larr' 'ArHW' { frame 130 242 152 258 data { message: type 'Arrw' value: i32 255 min: i32 0 max: i32 255 } }
  pane 'capt' 'TnLP' { frame 166 4 182 80 data { text: pstr "Pick" traits: i16 0 } }
  pane 'rgpv' 'TnPk' { frame 158 84 182 262 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'rdbt' 'TnBB' { frame 2 0 22 58 data { message: type 'TnBB' value: i32 0 min: i32 0 max: i32 1 title: pstr "Black" } }
    pane 'rdbt' 'TnBM' { frame 2 60 22 118 data { message: type 'TnBM' value: i32 0 min: i32 0 max: i32 1 title: pstr "Gray" } }
    pane 'rdbt' 'TnBW' { frame 2 120 22 178 data { message: type 'TnBW' value: i32 0 min: i32 0 max: i32 1 title: pstr "White" } }
    pane 'rdbt' 'Dumy' { frame 0 0 1 1 hidden data { message: type 'Dumy' value: i32 0 min: i32 0 max: i32 1 title: pstr "" } }
  }
}

# Panel 4: the curve editor and its built-in curves.
layout 137 "tone panel, curve" {
  pane 'CvEV' 'TnEC' { frame 4 48 176 220 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 } }
  pane 'capt' 'TnLS' { frame 187 4 203 80 data { text: pstr "Curve" traits: i16 0 } }
  pane 'popb' 'TnSC' { frame 182 84 202 262 data { message: type 'TnSC' value: i32 1 min: i32 0 max: i32 0 menu: i16 17021 } }
}

# The controls the correction page listens to.
resource 'RidL' 131 "correction page controls" {
  u16 8 type 'aFDe' type 'aFUn' type 'aReD' type 'CaES' type 'aFaC' type 'aGrC' type 'Calb' type 'Pref'
}

# The controls the tone page listens to: its common ones, then each panel's.
resource 'RidL' 132 "tone page controls" {
  u16 15
  type 'TnBC' type 'TnGm' type 'TnHg' type 'TnCv' type 'TnCn' type 'TnAu' type 'TnAb' type 'TnAr' type 'aTRe'
  type 'aTRA' type 'ToLo' type 'ToSa' type 'TCha' type 'Ttle' type 'ChNa'
}
resource 'RidL' 134 "tone panel controls, brightness and contrast" {
  u16 6 type 'TnBe' type 'arBe' type 'TnBr' type 'TnCe' type 'arCe' type 'TnCo'
}
resource 'RidL' 135 "tone panel controls, gamma" { u16 5 type 'TnMG' type 'ArMG' type 'TnGa' type 'TnLF' type 'ArLF' }
resource 'RidL' 136 "tone panel controls, levels" {
  u16 9 type 'TnHB' type 'ArHB' type 'TnHM' type 'ArHM' type 'TnHW' type 'ArHW' type 'TnBB' type 'TnBM' type 'TnBW'
}
resource 'RidL' 137 "tone panel controls, curve" { u16 1 type 'TnSC' }

# The tone page's popups: the channels, and the built-in curves with the hand-made one last.
resource 'MENU' 17020 "tone channels" {
  id: i16 17020 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Master" u8 0 u8 0 u8 0 u8 0
  pstr "Red" u8 0 u8 0 u8 0 u8 0
  pstr "Green" u8 0 u8 0 u8 0 u8 0
  pstr "Blue" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}
resource 'MENU' 17021 "tone curves" {
  id: i16 17021 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Straight" u8 0 u8 0 u8 0 u8 0
  pstr "Lighter shadows" u8 0 u8 0 u8 0 u8 0
  pstr "Darker midtones" u8 0 u8 0 u8 0 u8 0
  pstr "More contrast" u8 0 u8 0 u8 0 u8 0
  pstr "Custom" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

# The point picker's readout in the status line: the labels of the black, grey and white
# pickers, then the colour levels' format (red, green, blue).
resource 'STR#' 17007 "picked points" { "Black point: " "Gray point: " "White point: " "R %d G %d B %d" }

layout 1285 "threshold page" {
  pane 'PgHt' 'PgHt' { frame 0 0 396 274 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'capt' 'HtLb' { frame 15 8 31 130 data { text: pstr "Threshold" traits: i16 0 } }
    pane 'LFet' 'HtST' { frame 10 140 30 200 data { text: pstr "72" traits: i16 0 most: i16 3 filter: u8 0 message: type 'HtST' options: u32 3 } }
    pane 'slid' 'HtSS' { frame 40 8 60 268 data { message: type 'HtSS' value: i32 72 min: i32 0 max: i32 255 } }
    pane 'capt' 'HtLo' { frame 62 8 78 60 data { text: pstr "Light" traits: i16 0 } }
    pane 'capt' 'HtHi' { frame 62 216 78 268 data { text: pstr "Dark" traits: i16 0 } }
    pane 'push' 'HtRs' { frame 90 140 112 266 data { message: type 'HtRs' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Reset" } }
  }
}

# The threshold page's controls.
resource 'RidL' 140 "threshold page controls" { u16 3 type 'HtST' type 'HtSS' type 'HtRs' }

# The advanced page's controls.
resource 'RidL' 130 "advanced page controls" {
  u16 14
  type 'aCMd' type 'aPSz' type 'aRes' type 'aCRs' type 'aUnt' type 'aSca' type 'arSc' type 'aWid' type 'aHei' type 'aWiS'
  type 'aHeS' type 'KPro' type 'MuCp' type 'RsMc'
}

# The controls the main window listens to.
resource 'RidL' 128 "main window controls" {
  u16 20
  type 'PrvB' type 'Scan' type 'ZomB' type 'Cler' type 'Mode' type 'tCrp' type 'tMvI' type 'tZom' type 'AuCr' type 'NePo' type 'Mirr' type 't 90' type 't270' type 'tRlr' type 'tIfo' type 'StIf' type 'SMir' type 'St27' type 'St90' type 'SAuC'
}
