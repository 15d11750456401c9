# Resources of the tone page's files.

resource 'STR#' 16025 "tone files" { "Load Tone Settings" "Save Tone Settings" ".adc" ".adg" "Color Tone Settings" "Gray Tone Settings" }

# Icon families of the tone files: a page with a colour band (18001) and a grey band (18002).
resource 'ICN#' 18001 { fill 128 0xFF fill 128 0xFF }
resource 'icl4' 18001 { fill 256 0x00 fill 256 0x66 }
resource 'icl8' 18001 { fill 512 0x00 fill 512 0xD8 }
resource 'ics#' 18001 { fill 32 0xFF fill 32 0xFF }
resource 'ics4' 18001 { fill 64 0x00 fill 64 0x66 }
resource 'ics8' 18001 { fill 128 0x00 fill 128 0xD8 }
resource 'ICN#' 18002 { fill 128 0xFF fill 128 0xFF }
resource 'icl4' 18002 { fill 256 0x00 fill 256 0xAA }
resource 'icl8' 18002 { fill 512 0x00 fill 512 0xF9 }
resource 'ics#' 18002 { fill 32 0xFF fill 32 0xFF }
resource 'ics4' 18002 { fill 64 0x00 fill 64 0xAA }
resource 'ics8' 18002 { fill 128 0x00 fill 128 0xF9 }
