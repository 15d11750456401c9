# The menus of the settings pages. Their rows stand in the order of the item lists the pages
# read, so row i shows the value of the list's row i.
# A menu: id, width, height, definition, filler, enable flags, title, then each item's text,
# icon, key, mark and style, and a zero byte.

resource 'MENU' 16022 "colour modes, contact sensor" {
  id: i16 16022 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Black & White" u8 0 u8 0 u8 0 u8 0
  pstr "Grayscale" u8 0 u8 0 u8 0 u8 0
  pstr "Color" u8 0 u8 0 u8 0 u8 0
  pstr "Color Document" u8 0 u8 0 u8 0 u8 0
  pstr "Color 48-bit" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16023 "colour modes, CCD sensor" {
  id: i16 16023 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Black & White" u8 0 u8 0 u8 0 u8 0
  pstr "Grayscale" u8 0 u8 0 u8 0 u8 0
  pstr "Color" u8 0 u8 0 u8 0 u8 0
  pstr "Color Document" u8 0 u8 0 u8 0 u8 0
  pstr "Color 48-bit" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16024 "standard colour modes, contact sensor" {
  id: i16 16024 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Black & White" u8 0 u8 0 u8 0 u8 0
  pstr "Grayscale" u8 0 u8 0 u8 0 u8 0
  pstr "Color" u8 0 u8 0 u8 0 u8 0
  pstr "Color Document" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16025 "standard colour modes, CCD sensor" {
  id: i16 16025 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Black & White" u8 0 u8 0 u8 0 u8 0
  pstr "Grayscale" u8 0 u8 0 u8 0 u8 0
  pstr "Color" u8 0 u8 0 u8 0 u8 0
  pstr "Color Document" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

# The image sources of the advanced page: the scanner reads documents on the glass only.
resource 'MENU' 16026 "image sources" {
  id: i16 16026 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Flatbed" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16030 "resolutions, reflective" {
  id: i16 16030 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "75 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "100 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "150 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "200 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "300 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "400 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "600 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "1200 dpi" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16002 "resolutions, transparency" {
  id: i16 16002 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "75 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "100 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "150 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "200 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "300 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "400 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "600 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "1200 dpi" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16012 "resolutions, multiple crop" {
  id: i16 16012 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "75 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "100 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "150 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "200 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "300 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "400 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "600 dpi" u8 0 u8 0 u8 0 u8 0
  pstr "1200 dpi" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16040 "paper sizes" {
  id: i16 16040 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Business Card" u8 0 u8 0 u8 0 u8 0
  pstr "Photo 4 x 6 in" u8 0 u8 0 u8 0 u8 0
  pstr "Photo 6 x 4 in" u8 0 u8 0 u8 0 u8 0
  pstr "A5" u8 0 u8 0 u8 0 u8 0
  pstr "A5 Landscape" u8 0 u8 0 u8 0 u8 0
  pstr "A4" u8 0 u8 0 u8 0 u8 0
  pstr "Letter" u8 0 u8 0 u8 0 u8 0
  pstr "Full Glass" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16041 "paper sizes, regional" {
  id: i16 16041 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "Business Card" u8 0 u8 0 u8 0 u8 0
  pstr "Photo 89 x 127 mm" u8 0 u8 0 u8 0 u8 0
  pstr "Photo 127 x 89 mm" u8 0 u8 0 u8 0 u8 0
  pstr "Postcard" u8 0 u8 0 u8 0 u8 0
  pstr "Postcard Landscape" u8 0 u8 0 u8 0 u8 0
  pstr "Photo 127 x 178 mm" u8 0 u8 0 u8 0 u8 0
  pstr "Photo 178 x 127 mm" u8 0 u8 0 u8 0 u8 0
  pstr "A5" u8 0 u8 0 u8 0 u8 0
  pstr "A5 Landscape" u8 0 u8 0 u8 0 u8 0
  pstr "B5" u8 0 u8 0 u8 0 u8 0
  pstr "A4" u8 0 u8 0 u8 0 u8 0
  pstr "Letter" u8 0 u8 0 u8 0 u8 0
  pstr "Full Glass" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16042 "units" {
  id: i16 16042 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "inches" u8 0 u8 0 u8 0 u8 0
  pstr "cm" u8 0 u8 0 u8 0 u8 0
  pstr "pixels" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16043 "dust removal" {
  id: i16 16043 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "High" u8 0 u8 0 u8 0 u8 0
  pstr "Medium" u8 0 u8 0 u8 0 u8 0
  pstr "Low" u8 0 u8 0 u8 0 u8 0
  pstr "Off" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16044 "colour restoration" {
  id: i16 16044 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "High" u8 0 u8 0 u8 0 u8 0
  pstr "Medium" u8 0 u8 0 u8 0 u8 0
  pstr "Low" u8 0 u8 0 u8 0 u8 0
  pstr "Off" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}

resource 'MENU' 16045 "grain correction" {
  id: i16 16045 width: i16 0 height: i16 0 proc: i16 0 filler: i16 0 enable: u32 0xFFFFFFFF title: pstr ""
  pstr "High" u8 0 u8 0 u8 0 u8 0
  pstr "Medium" u8 0 u8 0 u8 0 u8 0
  pstr "Low" u8 0 u8 0 u8 0 u8 0
  pstr "Off" u8 0 u8 0 u8 0 u8 0
  end: u8 0
}
