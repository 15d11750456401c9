# Resources of the multiple-document mode.

# Names of its files in the driver folder: 3 and 4 the threshold files, 5 the binarisation
# file, 6 the multi-crop parameter file.
resource 'STR#' 16200 "multiple-document files" { "" "" "Kora 60 Block Threshold" "Kora 60 User Threshold" "Kora 60 Binarization" "Kora 60 Multi-Crop Parameters" }

# Progress texts of a run: the scan of the glass; document n of m, taking the number of
# documents, the current one and the number again; a crop, taking the current one and the
# number of crops.
resource 'STR#' 17050 "multiple-document progress" { "Scanning the glass" "%d documents found: document %d of %d" "Crop %d of %d" }

# The progress window of a run: the panes of the scan's progress window below the text 'MuTx'.
layout 203 "multiple-document progress window" {
  window 'LFwn' {
    frame 200 312 286 712 class 4 title "Scanning"
    pane 'capt' 'MuTx' {
      frame 14 20 30 390
      data { text: pstr "" traits: i16 0 }
    }
    pane 'prog' 'Prog' {
      frame 44 20 60 330
      data { message: u32 0 value: i32 0 min: i32 0 max: i32 100 }
    }
    pane 'capt' 'Perc' {
      frame 44 340 60 390
      data { text: pstr "0%" traits: i16 0 }
    }
  }
}

# The multiple-photo wizard: the kind of photos, the resolution and descreening, then Start.
# The reflective panel holds the resolutions; the film panel stays hidden on the glass.
resource 'STR#' 17071 "multiple-photo wizard explanations" {
  "Lay the photos on the glass with a little space between them and around them. Choose their kind and the resolution, then click Start: each photo comes as an image of its own, straightened and trimmed."
  "Put the film in its holder, choose the kind of film, then click Start: each frame comes as an image of its own."
}

resource 'STR#' 16109 "multiple-photo wizard film tips" {
  "Film strips: several frames in one holder."
  "Mounted slides."
}

resource 'MENU' 201 "multiple-photo kinds" {
  id: i16 201 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Color photos" u8 0 u8 0 u8 0 u8 0
  pstr "Grayscale photos" u8 0 u8 0 u8 0 u8 0
  pstr "Black & white documents" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

layout 201 "multiple-photo wizard" {
  window 'mulW' {
    frame 160 320 420 720 class 6 title "Multiple Photos"
    pane 'stxt' 'MuTx' { frame 12 16 92 384 data { text: pstr "" traits: i16 0 } }
    pane 'capt' 'MuKL' { frame 108 16 124 110 data { text: pstr "Kind" traits: i16 0 } }
    pane 'popb' 'Mudb' { frame 102 116 122 330 data { message: type 'Mudb' value: i32 1 min: i32 0 max: i32 0 menu: i16 201 } }
    pane 'view' 'Mulw' { frame 132 16 204 384 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'capt' 'MuRL' { frame 8 0 24 94 data { text: pstr "Resolution" traits: i16 0 } }
      pane 'rdbt' 'mRs1' { frame 2 100 22 180 data { message: type 'mRs1' value: i32 0 min: i32 0 max: i32 1 title: pstr "" } }
      pane 'rdbt' 'mRs2' { frame 2 184 22 264 data { message: type 'mRs2' value: i32 1 min: i32 0 max: i32 1 title: pstr "" } }
      pane 'rdbt' 'mRs3' { frame 2 268 22 348 data { message: type 'mRs3' value: i32 0 min: i32 0 max: i32 1 title: pstr "" } }
      pane 'cbox' 'mMag' { frame 34 100 52 300 data { message: type 'mMag' value: i32 0 min: i32 0 max: i32 1 title: pstr "Descreen" } }
    }
    pane 'view' 'Mufw' { frame 132 16 204 384 hidden data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      attach 'radg' { data { count: u16 2 type 'mMlp' type 'mMDi' } }
      pane 'rdbt' 'mMlp' { frame 2 100 22 220 data { message: type 'mMlp' value: i32 1 min: i32 0 max: i32 1 title: pstr "Film strips" } }
      pane 'rdbt' 'mMDi' { frame 2 224 22 348 data { message: type 'mMDi' value: i32 0 min: i32 0 max: i32 1 title: pstr "Slides" } }
    }
    pane 'push' 'MuNo' { frame 220 200 242 290 data { message: type 'MuNo' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Cancel" } }
    pane 'push' 'MuSt' { frame 220 300 242 384 data { message: type 'MuSt' value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "Start" } }
  }
}

# The controls the wizard listens to.
resource 'RidL' 201 "multiple-photo wizard controls" {
  u16 9
  type 'Mudb' type 'mRs1' type 'mRs2' type 'mRs3' type 'mMag' type 'MuSt' type 'MuNo' type 'mMlp' type 'mMDi'
}
