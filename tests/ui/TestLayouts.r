# Layouts of the user-interface tests.

resource 'Txtr' 1000 "centred" {
  size: i16 12 style: i16 0 just: i16 1 mode: i16 1 red: u16 0 green: u16 0 blue: u16 0 font: pstr "Kora"
}

# A regular driver window with a list, a push button and a system tab control.
layout 1000 "regular window" {
  window 'LFwn' {
    frame 100 100 300 400 class 6 title "Regular" user 0
    pane 'kLst' 'List' {
      frame 10 10 74 110
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 8 unitV: i32 16 rowHeight: i16 16 traits: i16 0 }
    }
    pane 'push' 'Push' {
      frame 150 200 170 280
      data { message: type 'Push' value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "Push" }
    }
    pane 'cpan' 'Tabs' {
      frame 90 10 130 200
      data { message: type 'Tabs' value: i32 1 min: i32 1 max: i32 3 imp: type 'appr' kind: type 'tabs' }
    }
    pane 'view' 'Grup' {
      frame 140 10 190 190
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      include 1003
    }
  }
}

# The same tab control in a window whose user constant asks the class library to draw it.
layout 1002 "window drawing its tabs" {
  window 'LFwn' {
    frame 100 100 300 400 class 6 title "Drawn tabs" user 1
    pane 'cpan' 'Tabs' {
      frame 90 10 130 200
      data { message: type 'Tabs' value: i32 1 min: i32 1 max: i32 3 imp: type 'appr' kind: type 'tabs' }
    }
  }
}

# Panes kept in a layout of their own, included by the regular window.
layout 1003 "included panes" {
  pane 'cbox' 'Chek' {
    frame 4 4 20 170
    data { message: type 'Chek' value: i32 0 min: i32 0 max: i32 1 title: pstr "Included" }
  }
}

layout 1001 "floating window" {
  window 'LFwn' { frame 100 450 200 600 class 5 title "Floating" }
}

# Captions framed by each kind, with and without their title.
layout 1010 "frames" {
  window 'LFwn' {
    frame 100 100 340 260 class 6 title "Frames"
    pane 'capt' 'F0t ' { frame 10 10 50 80 data { text: pstr "Well title" traits: i16 0 } attach 'FrmA' { data { kind: u32 0 title: u8 1 } } }
    pane 'capt' 'F0  ' { frame 10 90 50 150 data { text: pstr "Well" traits: i16 0 } attach 'FrmA' { data { kind: u32 0 title: u8 0 } } }
    pane 'capt' 'F1t ' { frame 55 10 95 80 data { text: pstr "Edit" traits: i16 1000 } attach 'FrmA' { data { kind: u32 1 title: u8 1 } } }
    pane 'capt' 'F1  ' { frame 55 90 95 150 data { text: pstr "Edit" traits: i16 0 } attach 'FrmA' { data { kind: u32 1 title: u8 0 } } }
    pane 'capt' 'F2t ' { frame 100 10 140 80 data { text: pstr "Group" traits: i16 0 } attach 'FrmA' { data { kind: u32 2 title: u8 1 } } }
    pane 'capt' 'F2  ' { frame 100 90 140 150 data { text: pstr "Group" traits: i16 0 } attach 'FrmA' { data { kind: u32 2 title: u8 0 } } }
    pane 'capt' 'F3t ' { frame 145 10 185 80 data { text: pstr "List box" traits: i16 0 } attach 'FrmA' { data { kind: u32 3 title: u8 1 } } }
    pane 'capt' 'F3  ' { frame 145 90 185 150 data { text: pstr "List" traits: i16 0 } attach 'FrmA' { data { kind: u32 3 title: u8 0 } } }
    pane 'capt' 'F4t ' { frame 190 10 225 80 data { text: pstr "Title only" traits: i16 0 } attach 'FrmA' { data { kind: u32 4 title: u8 1 } } }
    pane 'capt' 'F4  ' { frame 190 90 225 150 data { text: pstr "None" traits: i16 0 } attach 'FrmA' { data { kind: u32 4 title: u8 0 } } }
  }
}

# Standard controls of the class library: a radio group, little arrows, a slider and two panels.
layout 1020 "controls" {
  window 'LFwn' {
    frame 100 100 300 400 class 6 title "Controls"
    pane 'rgpv' 'Rgrp' {
      frame 10 10 60 150
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'rdbt' 'Rad1' { frame 0 0 20 140 data { message: type 'Rad1' value: i32 1 min: i32 0 max: i32 1 title: pstr "One" } }
      pane 'rdbt' 'Rad2' { frame 25 0 45 140 data { message: type 'Rad2' value: i32 0 min: i32 0 max: i32 1 title: pstr "Two" } }
    }
    pane 'larr' 'Arro' { frame 10 160 34 176 data { message: type 'Arro' value: i32 5 min: i32 0 max: i32 6 } }
    pane 'slid' 'Slid' { frame 70 10 90 111 data { message: type 'Slid' value: i32 0 min: i32 0 max: i32 100 } }
    pane 'popb' 'Popu' { frame 10 200 30 290 data { message: type 'Popu' value: i32 1 min: i32 0 max: i32 0 menu: i16 1100 } }
    pane 'popb' 'Empt' { frame 40 200 60 290 data { message: type 'Empt' value: i32 0 min: i32 0 max: i32 0 menu: i16 0 } }
    pane 'mpvw' 'Pnls' {
      frame 100 10 190 290
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 count: u16 2 first: i16 1021 second: i16 1003 start: u16 1 }
    }
  }
}

layout 1021 "first panel" {
  pane 'capt' 'Pnl1' { frame 4 4 20 200 data { text: pstr "First panel" traits: i16 0 } }
}

# A layout whose caption says it holds more bytes than there are: no window comes of it.
resource 'PPob' 1030 "malformed" {
  u16 3 u16 1
  u8 1 type 'LFwn' u32 22 u32 0 i16 0 i16 0 i16 100 i16 100 u8 1 u8 1 u8 0 i32 0 u16 6 pstr "" u16 1
  u8 1 type 'capt' u32 999 u32 0
}

# The controls of layout 1020 that a listener hears.
resource 'RidL' 1020 "linked controls" { u16 2 type 'Arro' type 'Slid' }

# Tab controls of the driver: three tabs from a tab list, north and east, of large tabs.
resource 'tab#' 1100 "three tabs" {
  u16 1 i16 3
  i16 0 pstr "Simple" u16 0 u16 0 u16 0
  i16 0 pstr "Advanced" u16 0 u16 0 u16 0
  i16 0 pstr "Tools" u16 0 u16 0 u16 0
}

layout 1100 "north tabs" {
  window 'LFwn' {
    frame 100 100 330 430 class 6 title "North tabs"
    pane 'lfTb' 'Tabs' {
      frame 10 10 210 310
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             message: type 'Tabs' value: i32 1100 min: i32 0 max: i32 0
             kind: i16 128 traits: i16 0 title: pstr ""
             flags: u32 0 selected: u16 0xCCCC u16 0xDDDD u16 0xFFFF unselected: u16 0x9999 u16 0xAAAA u16 0xCCCC
             panel: u16 0xEEEE u16 0xEEEE u16 0xEEEE margin: u32 0 }
    }
  }
}

layout 1101 "east tabs" {
  window 'LFwn' {
    frame 100 100 360 330 class 6 title "East tabs"
    pane 'lfTb' 'Tabs' {
      frame 10 10 240 220
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             message: type 'Tabs' value: i32 1100 min: i32 0 max: i32 0
             kind: i16 128 traits: i16 0 title: pstr ""
             flags: u32 1 selected: u16 0xCCCC u16 0xDDDD u16 0xFFFF unselected: u16 0x9999 u16 0xAAAA u16 0xCCCC
             panel: u16 0xEEEE u16 0xEEEE u16 0xEEEE margin: u32 0 }
    }
  }
}

# No tab list, and no line under the panel.
layout 1102 "tabs without a list" {
  window 'LFwn' {
    frame 100 100 200 300 class 6 title "No tabs"
    pane 'lfTb' 'Tabs' {
      frame 10 10 90 190
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             message: type 'Tabs' value: i32 1199 min: i32 0 max: i32 0
             kind: i16 128 traits: i16 0 title: pstr ""
             flags: u32 2 selected: u16 0xCCCC u16 0xDDDD u16 0xFFFF unselected: u16 0x9999 u16 0xAAAA u16 0xCCCC
             panel: u16 0xEEEE u16 0xEEEE u16 0xEEEE margin: u32 0 }
    }
  }
}

# Small tabs: flat rectangles.
layout 1103 "small tabs" {
  window 'LFwn' {
    frame 100 100 200 330 class 6 title "Small tabs"
    pane 'lfTb' 'Tabs' {
      frame 10 10 90 220
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             message: type 'Tabs' value: i32 1100 min: i32 0 max: i32 0
             kind: i16 0 traits: i16 0 title: pstr ""
             flags: u32 0 selected: u16 0xCCCC u16 0xDDDD u16 0xFFFF unselected: u16 0x9999 u16 0xAAAA u16 0xCCCC
             panel: u16 0xEEEE u16 0xEEEE u16 0xEEEE margin: u32 0 }
    }
  }
}

# The popup's menu: the third item is disabled.
resource 'MENU' 1100 "popup" {
  id: i16 1100 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFF7 title: pstr ""
  pstr "Alpha" u8 0 u8 0 u8 0 u8 0
  pstr "Beta" u8 0 u8 0 u8 0 u8 0
  pstr "Gamma" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

# An icon control and a view of the driver's, for icons from the icon database.
layout 1040 "icons" {
  window 'LFwn' {
    frame 100 100 200 200 class 6 title "Icons"
    pane 'LFic' 'Icon' { frame 10 10 42 42 data { message: type 'Icon' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
    pane 'LFic' 'Bare' { frame 10 50 42 82 data { message: type 'Bare' value: i32 0 min: i32 0 max: i32 0 icon: i16 0 } }
    pane 'view' 'Grup' { frame 50 10 90 90 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 } }
  }
}

# The preview frame round a picture pane with one shown and one hidden pane inside it, and
# the scroller pane whose showing brings the picture's border and shadow.
layout 1200 "preview frame" {
  window 'LFwn' {
    frame 100 100 300 400 class 6 title "Preview frame"
    pane 'PFrV' 'PFrm' {
      frame 10 10 190 290
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'view' 'Imge' {
        frame 20 20 140 240
        data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
        pane 'pane' 'ImgV' { frame 10 10 60 110 }
        pane 'pane' 'Hidn' { frame 70 10 100 110 hidden }
      }
      pane 'pane' 'ImgS' { frame 160 20 170 240 }
    }
  }
}

# Flat buttons on a grey view (a class of the tests): a row of three, with a hover icon,
# without one, and with a third icon; a large icon; a frame smaller than its icon; a toggle.
# Icons 1210 to 1213 are the widget pictures' (WidgetArt.r).
layout 1210 "flat buttons" {
  window 'LFwn' {
    frame 100 100 200 300 class 6 title "Flat buttons"
    pane 'Grey' 'Back' {
      frame 0 0 100 200
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'fBut' 'Fb1 ' {
        frame 10 10 34 34
        data { message: type 'Fb1 ' value: i32 0 min: i32 0 max: i32 1
               behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr ""
               options: u16 0 normal: i16 1210 hover: i16 1211 size: i16 0 third: i16 0 }
      }
      pane 'fBut' 'Fb2 ' {
        frame 10 34 34 58
        data { message: type 'Fb2 ' value: i32 0 min: i32 0 max: i32 1
               behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr ""
               options: u16 0 normal: i16 1210 hover: i16 0 size: i16 0 third: i16 0 }
      }
      pane 'fBut' 'Fb3 ' {
        frame 10 58 34 82
        data { message: type 'Fb3 ' value: i32 0 min: i32 0 max: i32 1
               behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr ""
               options: u16 0 normal: i16 1210 hover: i16 1211 size: i16 0 third: i16 1212 }
      }
      pane 'fBut' 'Big ' {
        frame 50 10 90 50
        data { message: type 'Big ' value: i32 0 min: i32 0 max: i32 1
               behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr ""
               options: u16 0 normal: i16 1213 hover: i16 0 size: i16 1 third: i16 0 }
      }
      pane 'fBut' 'Tiny' {
        frame 50 70 62 82
        data { message: type 'Tiny' value: i32 0 min: i32 0 max: i32 1
               behaviour: i16 0 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr ""
               options: u16 0 normal: i16 1210 hover: i16 0 size: i16 0 third: i16 0 }
      }
      pane 'fBut' 'Togl' {
        frame 50 100 74 124
        data { message: type 'Togl' value: i32 0 min: i32 0 max: i32 1
               behaviour: i16 1 content: i16 132 resource: i16 0 traits: i16 0 menu: i16 0 title: pstr ""
               options: u16 0 normal: i16 1210 hover: i16 0 size: i16 0 third: i16 0 }
      }
    }
  }
}

# The preview: a view holding the picture's scroller and image view, whose bars take the
# view's bottom and right 15 pixels until the view hides them (300 by 200 pixels then).
layout 1300 "preview" {
  window 'LFwn' {
    frame 100 100 340 440 class 6 title "Preview"
    pane 'view' 'Imge' {
      frame 20 20 222 322
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'ImgS' 'ImgS' {
        frame 0 0 202 302
        data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
               hLeft: i16 1 hRight: i16 16 vTop: i16 1 vBottom: i16 16 scrolling: type 'ImgV' }
        pane 'ImgV' 'ImgV' {
          frame 1 1 186 286
          data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
        }
      }
    }
  }
}

# A preview too small for scroll bars: its view is 60 by 47 pixels.
layout 1301 "small preview" {
  window 'LFwn' {
    frame 100 100 200 200 class 6 title "Small"
    pane 'ImgS' 'ImgS' {
      frame 10 10 59 72
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             hLeft: i16 1 hRight: i16 16 vTop: i16 1 vBottom: i16 16 scrolling: type 'ImgV' }
      pane 'ImgV' 'ImgV' {
        frame 1 1 33 46
        data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      }
    }
  }
}

# Tone curve views: a small one (its plot area 96 pixels square) and one whose plot area is
# 256 square, both showing histograms, and a small one that never does.
layout 1220 "tone curve views" {
  window 'LFwn' {
    frame 100 100 400 500 class 6 title "Tone curves"
    pane 'GamV' 'Gam1' { frame 10 10 110 110 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 histogram: u32 1 } }
    pane 'GamV' 'Gam2' { frame 10 130 270 390 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 histogram: u32 1 } }
    pane 'GamV' 'Gam3' { frame 120 10 220 110 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 histogram: u32 0 } }
  }
}

# Picture buttons: a round one from its face and mask with a centred title, and one without
# a mask (the face's rectangle).
layout 1230 "picture buttons" {
  window 'LFwn' {
    frame 100 100 200 300 class 6 title "Picture buttons"
    pane 'pBut' 'Rond' {
      frame 10 10 60 60
      data { message: type 'Rond' value: i32 0 min: i32 0 max: i32 0
             picture: i16 1200 mask: i16 1201 traits: i16 1000 title: pstr "Go" }
    }
    pane 'pBut' 'Squa' {
      frame 10 80 60 130
      data { message: type 'Squa' value: i32 0 min: i32 0 max: i32 0
             picture: i16 1200 mask: i16 0 traits: i16 0 title: pstr "" }
    }
  }
}

# A framed view, with a title and without one.
layout 1240 "framed views" {
  window 'LFwn' {
    frame 100 100 240 400 class 6 title "Framed views"
    pane 'SimV' 'Titl' {
      frame 0 0 120 140
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 red: u16 0x3030 green: u16 0x6060 blue: u16 0xC0C0 title: pstr "Photos" }
    }
    pane 'SimV' 'None' {
      frame 0 150 120 290
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 red: u16 0xC0C0 green: u16 0x4040 blue: u16 0x3030 title: pstr "" }
    }
  }
}

# Edit fields of the driver (options: 1 numeric, 2 empty allowed), a group holding one, a
# popup, a caption and a button, for the pane helpers and the edit field.
layout 1050 "fields" {
  window 'LFwn' {
    frame 100 100 300 400 class 6 title "Fields"
    pane 'LFet' 'Num1' {
      frame 10 10 30 90
      data { text: pstr "12" traits: i16 0 most: i16 255 filter: u8 0 message: type 'Num1' options: u32 1 }
    }
    pane 'LFet' 'Num2' {
      frame 40 10 60 90
      data { text: pstr "" traits: i16 0 most: i16 255 filter: u8 0 message: u32 0 options: u32 3 }
    }
    pane 'LFet' 'Text' {
      frame 70 10 90 90
      data { text: pstr "007" traits: i16 0 most: i16 255 filter: u8 0 message: u32 0 options: u32 0 }
    }
    pane 'view' 'Grup' {
      frame 100 10 140 190
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'LFet' 'Innr' {
        frame 10 10 30 90
        data { text: pstr "5" traits: i16 0 most: i16 255 filter: u8 0 message: u32 0 options: u32 1 }
      }
    }
    pane 'popb' 'Popu' { frame 10 200 30 290 data { message: type 'Popu' value: i32 2 min: i32 0 max: i32 0 menu: i16 1100 } }
    pane 'capt' 'Capt' { frame 40 200 56 290 data { text: pstr "Caption" traits: i16 0 } }
    pane 'push' 'Okay' {
      frame 150 200 170 280
      data { message: type 'Okay' value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "OK" }
    }
  }
}

# A dialog with a button to stop the work, and one without.
layout 1051 "abort dialog" {
  window 'LFwn' {
    frame 200 300 280 600 class 4 title "Working"
    pane 'capt' 'Text' { frame 10 10 26 290 data { text: pstr "Working..." traits: i16 0 } }
    pane 'push' 'Stop' {
      frame 40 200 60 280
      data { message: type 'Stop' value: i32 0 min: i32 0 max: i32 1 kind: u8 2 title: pstr "Stop" }
    }
  }
}

layout 1052 "dialog without a button" {
  window 'LFwn' {
    frame 200 300 260 600 class 4 title "Busy"
    pane 'capt' 'Text' { frame 10 10 26 290 data { text: pstr "Busy..." traits: i16 0 } }
  }
}

# The preview progress window as the progress dialog expects it: the bar 'pPrg', the percent
# 'pPrc' and a pane that a title replaces.
layout 209 "progress dialog" {
  window 'LFwn' {
    frame 200 300 270 600 class 4 title "Progress"
    pane 'capt' 'pMsg' { frame 8 10 24 290 data { text: pstr "Reading..." traits: i16 0 } }
    pane 'prog' 'pPrg' { frame 30 10 46 240 data { message: u32 0 value: i32 0 min: i32 0 max: i32 100 } }
    pane 'capt' 'pPrc' { frame 30 250 46 290 data { text: pstr "" traits: i16 0 } }
  }
}

# A main window without its panes: it cannot be built.
layout 1299 "main window without panes" {
  window 'lfUI' { frame 40 40 640 900 class 6 title "Empty" }
}

# Every standard control of the class library once, on the pale panel of a settings page, for
# the pictures of their looks in each state.
layout 1060 "control looks" {
  window 'LFwn' {
    frame 100 100 400 560 class 6 title "Looks"
    pane 'view' 'Back' {
      frame 0 0 300 460
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'push' 'Push' { frame 10 10 32 100 data { message: type 'Push' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Preview" } }
      pane 'push' 'Dflt' { frame 10 110 32 200 data { message: type 'Dflt' value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "Scan" } }
      pane 'cbox' 'Chck' { frame 40 10 58 120 data { message: type 'Chck' value: i32 0 min: i32 0 max: i32 1 title: pstr "Descreen" } }
      pane 'rdbt' 'Radi' { frame 40 130 60 240 data { message: type 'Radi' value: i32 0 min: i32 0 max: i32 1 title: pstr "Gamma" } }
      pane 'popb' 'Popu' { frame 70 10 92 160 data { message: type 'Popu' value: i32 2 min: i32 0 max: i32 0 menu: i16 1100 } }
      pane 'larr' 'Arro' { frame 70 170 94 186 data { message: type 'Arro' value: i32 5 min: i32 0 max: i32 10 } }
      pane 'etxt' 'Edit' { frame 70 200 90 280 data { text: pstr "300" traits: i16 0 most: i16 8 filter: u8 0 message: type 'Edit' } }
      pane 'prog' 'Prog' { frame 104 10 120 200 data { message: u32 0 value: i32 40 min: i32 0 max: i32 100 } }
      pane 'slid' 'Slid' { frame 130 10 150 200 data { message: type 'Slid' value: i32 25 min: i32 0 max: i32 100 } }
      pane 'bbut' 'Bevl' {
        frame 104 220 132 300
        data { message: type 'Bevl' value: i32 0 min: i32 0 max: i32 1 behaviour: i16 1 content: i16 0 resource: i16 0
               traits: i16 0 menu: i16 0 title: pstr "Bevel" }
      }
      pane 'sclv' 'Scrl' {
        frame 160 10 250 150
        data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
               hLeft: i16 -1 hRight: i16 -1 vTop: i16 1 vBottom: i16 1 scrolling: type 'List' }
        pane 'kLst' 'List' {
          frame 1 1 89 124
          data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 8 unitV: i32 16 rowHeight: i16 16 traits: i16 0 }
        }
      }
      pane 'sepl' 'Sepa' { frame 160 170 164 300 }
      pane 'view' 'Grpb' {
        frame 180 170 250 300
        data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
        attach 'FrmA' { data { kind: u32 2 title: u8 0 } }
      }
    }
  }
}

# The class library's groups: a radio group attachment naming three buttons (two of them on
# in the layout, one inside a view) beside a button of none; a tab group of edit fields (the
# second disabled) and a text view, with two fields outside it; an offscreen view erased red
# round a probe pane; a pane erased green.
layout 1022 "class-library groups" {
  window 'LFwn' {
    frame 100 100 360 500 class 6 title "Groups"
    attach 'radg' { data { count: u16 3 type 'Ra1 ' type 'Ra2 ' type 'Ra3 ' } }
    pane 'rdbt' 'Ra1 ' { frame 10 10 30 100 data { message: type 'mRa1' value: i32 1 min: i32 0 max: i32 1 title: pstr "One" } }
    pane 'rdbt' 'Ra2 ' { frame 35 10 55 100 data { message: type 'mRa2' value: i32 1 min: i32 0 max: i32 1 title: pstr "Two" } }
    pane 'view' 'RaV ' { frame 60 10 80 100 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'rdbt' 'Ra3 ' { frame 0 0 20 90 data { message: type 'mRa3' value: i32 0 min: i32 0 max: i32 1 title: pstr "Three" } }
    }
    pane 'rdbt' 'Ra4 ' { frame 85 10 105 100 data { message: type 'mRa4' value: i32 1 min: i32 0 max: i32 1 title: pstr "Four" } }
    pane 'tabg' 'TabG' { frame 10 220 120 390 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'etxt' 'Ed1 ' { frame 0 0 20 160 data { text: pstr "one" traits: i16 0 most: i16 255 filter: u8 0 message: u32 0 } }
      pane 'etxt' 'Ed2 ' { frame 25 0 45 160 disabled data { text: pstr "two" traits: i16 0 most: i16 255 filter: u8 0 message: u32 0 } }
      pane 'etxt' 'Ed3 ' { frame 50 0 70 160 data { text: pstr "three" traits: i16 0 most: i16 255 filter: u8 0 message: u32 0 } }
      pane 'txtv' 'TxtV' { frame 75 0 105 160 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 traits: i16 0 text: pstr "ab" } }
    }
    pane 'etxt' 'Out1' { frame 130 220 150 380 data { text: pstr "" traits: i16 0 most: i16 255 filter: u8 0 message: u32 0 } }
    pane 'etxt' 'Out2' { frame 155 220 175 380 data { text: pstr "" traits: i16 0 most: i16 255 filter: u8 0 message: u32 0 } }
    pane 'offv' 'OffV' { frame 120 10 220 200 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      attach 'cers' { data { red: u16 0xFFFF green: u16 0 blue: u16 0 } }
      pane 'prob' 'Prob' { frame 10 10 50 50 }
    }
    pane 'pane' 'Gren' { frame 230 10 250 60 attach 'cers' { data { red: u16 0 green: u16 0xFFFF blue: u16 0 } } }
  }
}
