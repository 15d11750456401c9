# The information window: its rows are made at run time below a 12-pixel margin. The user
# constant is the width of the label column.
layout 141 "information" {
  window 'IfoW' {
    frame 100 100 200 484 class 4 title "Information" user 150
  }
}

# The row labels: 1 version, 2 and 3 the scanner, 4 source, 5 mode, 6 resolution, 7 document
# size, 8 and 9 input width and height, 10 data size, 11 the output heading, 12 and 13 output
# width and height, 14 scale, 15 to 19 the corrections, 20 colour matching, 22 quiet mode.
resource 'STR#' 17060 "information labels" {
  "Driver version:" "Scanner firmware:" "Interface:" "Image source:" "Image type:" "Resolution:"
  "Document size:" "Input width:" "Input height:" "Data size:" "Output size" "Width:" "Height:"
  "Scale:" "Descreening:" "Unsharp mask:" "Dust removal:" "Color restoration:" "Grain reduction:"
  "Color matching:" "" "Quiet mode:"
}
resource 'STR#' 17061 "information labels of film" { "" "" "" "" "" "" "Film size:" }
resource 'STR#' 17011 "colour matching settings" { "Recommended" "ColorSync" "None" }
resource 'STR#' 17012 "on and off" { "On" "Off" }
