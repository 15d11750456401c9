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
