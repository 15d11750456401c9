# The main window's balloon texts, by the index its tip table names; unused items stay empty.

resource 'STR#' 16100 "main window tips" {
  ""
  "Preview: scans the whole glass quickly to show what lies on it."
  "Scan: scans the chosen area with the current settings and hands the image to the application."
  ""
  "Clear: removes the preview."
  "Zoom: previews the crop frame again, larger."
}

resource 'STR#' 16101 "main window tips" {
  ""
  ""
  ""
  ""
  ""
  "Multiple photos: scans several photos on the glass, one image each."
  "Advanced mode: all settings on pages of their own."
  "Image source: what lies on the glass."
  "Purpose: what the image is for."
  ""
  ""
  "Output size: the size the image is printed or shown at."
  "Proportions of the output size."
}

resource 'STR#' 16102 "main window tips" {
  "Crop: draw a frame around the area to scan."
  "Move: drag the preview."
  "Zoom: click to enlarge the preview, Option-click to reduce it."
  "Automatic crop: finds the document on the glass."
  "Negative: inverts the preview."
  "Mirror: flips the image left to right."
  "Turns the image a quarter to the left."
  "Turns the image a quarter to the right."
  "Rulers: shows or hides the rulers."
  ""
  "Information about the preview and the scan."
}

resource 'STR#' 16103 "main window tips" {
  "Colour mode of the scan."
  "Resolution of the scan."
  "Width of the crop frame."
  "Height of the crop frame."
  "Unit of the sizes."
  "Keeps the proportions of the crop frame."
  "Width of the output."
  "Height of the output."
  "Scale of the output, in percent."
  "Multiple crop: several frames on one preview."
  "Resets the sizes."
  "Mode of the crop."
  "Size of the file the scan makes."
  ""
  ""
  "Index of the crop frame."
}

resource 'STR#' 16104 "main window tips" {
  "Tone setting 1."
  "Tone setting 2."
  "Tone setting 3."
  "Tone setting 4."
  "Tone setting 5."
  "Tone setting 6."
  "Tone setting 7."
  "Tone setting 8."
  "Tone setting 9."
  "Tone setting 10."
  "Tone setting 11."
  "Tone setting 12."
  "Tone setting 13."
  "Tone setting 14."
  "Tone setting 15."
  "Tone setting 16."
  "Tone setting 17."
  "Tone setting 18."
  "Tone setting 19."
  "Tone setting 20."
  "Tone setting 21."
  "Tone setting 22."
  "Tone setting 23."
}

resource 'STR#' 16105 "main window tips" {
  "Resets the threshold."
  "Threshold of black and white."
  "Slider of the threshold."
}

resource 'STR#' 16106 "main window tips" {
  ""
  "Paper size of the preview area."
  "Descreening: removes the dots of printed pictures."
  "Unsharp mask: sharpens the image."
  "Dust removal."
  ""
  ""
  ""
  ""
  ""
  ""
  ""
  "Calibrates the scanner."
  "Preferences."
  "Image correction."
  "Energy saving."
  "Exposure."
  "Saves the settings."
  "Exposure adjustment."
  "Colour restoration: brings faded colours back."
  "Grain correction: smooths the grain of film."
}

resource 'STR#' 16107 "main window tips" {
  ""
  ""
  ""
  ""
  ""
  ""
  ""
  ""
  ""
  "Thumbnails of the photos found on the glass."
}

# The names of the template image types, one a row of their table.
resource 'STR#' 17005 "template image types" {
  "Web, colour"
  "Screen, colour"
  "Print, colour"
  "Screen, grey"
  "Print, grey"
  "Photo print"
  "Text"
  "Fax"
  "Fine text"
  "Copy"
  "Colour preview"
}
