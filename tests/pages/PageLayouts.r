# Layouts of the settings pages' widget tests.

# Histogram level controls: one whose markers travel 256 pixels (level v at pixel v + 7), and
# a narrow one where two levels share a pixel.
layout 5010 "histogram level controls" {
  window 'LFwn' {
    frame 100 100 200 400 class 6 title "Levels"
    pane 'HstC' 'Hst1' { frame 20 10 44 280 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 } }
    pane 'HstC' 'Hst2' { frame 60 10 84 152 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 } }
  }
}

# A curve editor whose interior is 188 pixels square: four grid squares of 47.
layout 5020 "curve editor" {
  window 'LFwn' {
    frame 100 100 320 320 class 6 title "Curve"
    pane 'CvEV' 'Crv1' { frame 10 10 202 202 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 } }
  }
}

# The tone page alone, for its record and its tone files.
layout 1320 "tone page" {
  window 'LFwn' {
    frame 100 100 300 420 class 6 title "Tone"
    pane 'PgTn' 'PgTn' { frame 0 0 200 320 data { imageWidth: i32 0 imageHeight: i32 0 unitH: i32 1 unitV: i32 1 } }
  }
}
