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
