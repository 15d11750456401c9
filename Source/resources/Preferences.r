# The preferences window (layout 133): four tabs over a view of four panels, which the tab
# control switches; the window hears OK and Cancel through RidL 133 and each panel's controls
# through the list of the panel's id. The last panel holds colour matching, whose profile
# menus are built when that tab opens with ColorSync chosen. Then the end-of-scan sound
# dialog (layout 500) and the strings of both.

resource 'tab#' 133 "preferences tabs" {
  u16 1 i16 4
  i16 0 pstr "" u16 0 u16 0 u16 0
  i16 0 pstr "" u16 0 u16 0 u16 0
  i16 0 pstr "" u16 0 u16 0 u16 0
  i16 0 pstr "" u16 0 u16 0 u16 0
}

layout 133 "preferences" {
  window 'preW' {
    frame 80 120 500 600 class 6 title "Preferences"
    pane 'lfTb' 4000 {
      frame 10 10 370 470
      data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1
             message: i32 4000 value: i32 133 min: i32 0 max: i32 0
             kind: i16 128 traits: i16 0 title: pstr ""
             flags: u32 0 selected: u16 0xCCCC u16 0xDDDD u16 0xFFFF unselected: u16 0x9999 u16 0xAAAA u16 0xCCCC
             panel: u16 0xEEEE u16 0xEEEE u16 0xEEEE margin: u32 0 }
      pane 'mpvw' 4001 { frame 30 4 356 456 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 count: u16 4 first: i16 1331 second: i16 1332 third: i16 1333 fourth: i16 1334 start: u16 1 switcher: u32 4000 } }
    }
    pane 'push' 'pfCL' { frame 382 270 404 360 data { message: i32 901 value: i32 0 min: i32 0 max: i32 1 kind: u8 2 title: pstr "Cancel" } }
    pane 'push' 'pfOK' { frame 382 370 404 460 data { message: i32 900 value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "OK" } }
  }
}
resource 'RidL' 133 "preferences buttons" { u16 2 type 'pfOK' type 'pfCL' }

# Start-up: what the main window does when it opens, the crop it starts with, and the flags.
layout 1331 "preferences, start-up" {
  pane 'view' 1331 { frame 0 0 326 452 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'capt' 'PTTl' { frame 10 12 28 300 data { text: pstr "When the window opens:" traits: i16 0 } }
    pane 'rgpv' 'PTGr' { frame 30 24 92 400 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'rdbt' 'aPTA' { frame 0 0 20 370 data { message: type 'aPTA' value: i32 1 min: i32 0 max: i32 1 title: pstr "Take a preview" } }
      pane 'rdbt' 'aPTC' { frame 22 0 42 370 data { message: type 'aPTC' value: i32 0 min: i32 0 max: i32 1 title: pstr "Show the last preview" } }
      pane 'rdbt' 'aPTN' { frame 44 0 64 370 data { message: type 'aPTN' value: i32 0 min: i32 0 max: i32 1 title: pstr "Show no preview" } }
    }
    pane 'capt' 'CRTl' { frame 100 12 118 300 data { text: pstr "Crop frame:" traits: i16 0 } }
    pane 'rgpv' 'CRGr' { frame 120 24 182 400 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'rdbt' 'auTo' { frame 0 0 20 370 data { message: type 'auTo' value: i32 1 min: i32 0 max: i32 1 title: pstr "Find the document automatically" } }
      pane 'rdbt' 'aCRO' { frame 22 0 42 370 data { message: type 'aCRO' value: i32 0 min: i32 0 max: i32 1 title: pstr "Keep the last crop frame" } }
      pane 'rdbt' 'aNON' { frame 44 0 64 370 data { message: type 'aNON' value: i32 0 min: i32 0 max: i32 1 title: pstr "No crop frame" } }
    }
    pane 'cbox' 'aCoD' { frame 196 12 214 420 data { message: type 'aCoD' value: i32 0 min: i32 0 max: i32 1 title: pstr "Detect color documents" } }
    pane 'cbox' 'aAuQ' { frame 220 12 238 420 data { message: type 'aAuQ' value: i32 0 min: i32 0 max: i32 1 title: pstr "Close the driver after scanning" } }
    pane 'cbox' 'Whit' { frame 244 12 262 420 data { message: type 'Whit' value: i32 0 min: i32 0 max: i32 1 title: pstr "Leave out the white border" } }
  }
}
resource 'RidL' 1331 "preferences, start-up controls" { u16 0 }

# Files and output: the folder for temporary files, the end-of-scan sound, 16-bit output and
# silent mode.
layout 1332 "preferences, files and output" {
  pane 'view' 1332 { frame 0 0 326 452 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'capt' 'TmpL' { frame 10 12 28 300 data { text: pstr "Folder for temporary files:" traits: i16 0 } }
    pane 'capt' 'TmpF' { frame 36 24 52 330 data { text: pstr "" traits: i16 0 } }
    pane 'push' 'TmpB' { frame 30 340 52 436 data { message: type 'TmpB' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Choose..." } }
    pane 'capt' 'SndL' { frame 74 12 90 300 data { text: pstr "Sound at the end of a scan:" traits: i16 0 } }
    pane 'push' 'Sund' { frame 68 340 90 436 data { message: type 'Sund' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Sound..." } }
    pane 'cbox' 'pBit' { frame 110 12 128 420 data { message: type 'pBit' value: i32 0 min: i32 0 max: i32 1 title: pstr "Offer 16-bit output" } }
    pane 'cbox' 'SiCk' { frame 134 12 152 420 data { message: type 'SiCk' value: i32 0 min: i32 0 max: i32 1 title: pstr "Silent mode" } }
  }
}
resource 'RidL' 1332 "preferences, files and output controls" { u16 3 type 'TmpB' type 'Sund' type 'SiCk' }

# The scanner: the lamp-off time (which no setting keeps) and the self test.
layout 1333 "preferences, scanner" {
  pane 'view' 1333 { frame 0 0 326 452 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'view' 'vaOf' { frame 10 12 40 440 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'capt' 'OfTl' { frame 7 0 23 160 data { text: pstr "Lamp off after" traits: i16 0 } }
      pane 'LFet' 'OfEd' { frame 2 164 22 210 data { text: pstr "20" traits: i16 0 most: i16 2 filter: u8 0 message: type 'OfEd' options: u32 1 } }
      pane 'larr' 'OfSp' { frame 0 212 24 228 data { message: type 'OfSp' value: i32 0 min: i32 -1 max: i32 1 } }
      pane 'capt' 'OfUn' { frame 7 236 23 330 data { text: pstr "minutes" traits: i16 0 } }
    }
    pane 'capt' 'TstL' { frame 66 12 82 300 data { text: pstr "Test the scanner:" traits: i16 0 } }
    pane 'push' 'Test' { frame 60 340 82 436 data { message: type 'Test' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Test..." } }
  }
}
resource 'RidL' 1333 "preferences, scanner controls" { u16 2 type 'OfSp' type 'Test' }

# Colour: recommended matching, ColorSync with a source and a target profile, or none; the
# monitor flag and automatic tone.
layout 1334 "preferences, colour" {
  pane 'view' 1334 { frame 0 0 326 452 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
    pane 'rgpv' 'CSGr' { frame 10 12 76 440 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'rdbt' 'aCSR' { frame 0 0 20 420 data { message: type 'CSRe' value: i32 1 min: i32 0 max: i32 1 title: pstr "Recommended color" } }
      pane 'rdbt' 'aCSC' { frame 22 0 42 420 data { message: type 'CSCS' value: i32 0 min: i32 0 max: i32 1 title: pstr "ColorSync" } }
      pane 'rdbt' 'NoCl' { frame 44 0 64 420 data { message: type 'NoCl' value: i32 0 min: i32 0 max: i32 1 title: pstr "No color matching" } }
    }
    pane 'capt' 'SouT' { frame 90 32 106 110 data { text: pstr "Source:" traits: i16 0 } }
    pane 'popb' 'aSou' { frame 84 114 106 436 data { message: type 'aSou' value: i32 0 min: i32 0 max: i32 0 menu: i16 0 } }
    pane 'capt' 'TarT' { frame 118 32 134 110 data { text: pstr "Target:" traits: i16 0 } }
    pane 'popb' 'aTar' { frame 112 114 134 436 data { message: type 'aTar' value: i32 0 min: i32 0 max: i32 0 menu: i16 0 } }
    pane 'cbox' 'aMni' { frame 142 32 160 436 data { message: type 'aMni' value: i32 0 min: i32 0 max: i32 1 title: pstr "Match to the monitor" } }
    pane 'cbox' 'aATA' { frame 176 12 194 436 data { message: type 'aATA' value: i32 0 min: i32 0 max: i32 1 title: pstr "Automatic tone" } }
  }
}
resource 'RidL' 1334 "preferences, colour controls" { u16 3 type 'aCSR' type 'aCSC' type 'NoCl' }

# The end-of-scan sound: whether to play one, and which; PlyM and PlyB carry only tips.
layout 500 "end-of-scan sound" {
  window 'SndW' {
    frame 160 200 330 640 class 6 title "Sound"
    pane 'view' 'PlyM' { frame 10 10 40 430 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'cbox' 'FinS' { frame 6 6 24 300 data { message: type 'FinS' value: i32 0 min: i32 0 max: i32 1 title: pstr "Play a sound when a scan ends" } }
    }
    pane 'view' 'PlyB' { frame 46 10 110 430 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 }
      pane 'push' 'FinB' { frame 4 314 26 414 data { message: type 'FinB' value: i32 0 min: i32 0 max: i32 1 kind: u8 0 title: pstr "Choose..." } }
      pane 'stxt' 'FinE' { frame 34 6 52 414 data { text: pstr "" traits: i16 0 } }
    }
    pane 'push' 'SdCn' { frame 130 230 152 320 data { message: i32 901 value: i32 0 min: i32 0 max: i32 1 kind: u8 2 title: pstr "Cancel" } }
    pane 'push' 'Sdok' { frame 130 330 152 420 data { message: i32 900 value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "OK" } }
  }
}
resource 'RidL' 500 "end-of-scan sound controls" { u16 4 type 'FinS' type 'FinB' type 'Sdok' type 'SdCn' }

resource 'STR#' 16108 "end-of-scan sound tips" {
  "Whether a sound is played when a scan ends."
  "The sound file played when a scan ends."
  "Check to play a sound when a scan ends."
  "Chooses the sound file."
}

# The kinds of files the sound chooser's popup offers, in the order of its file lists.
resource 'STR#' 16027 "sound file kinds" { "All sound files" "MIDI files" "Audio files" "MP3 files" }

# The file dialogs' titles: item 0, which no list holds, reads as an empty title.
resource 'STR#' 0 "file dialog titles" { "" }
