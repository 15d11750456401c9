# Resources of the driver framework.

resource 'STR#' 16060 "driver names" { "Kora 60 Image Parameters" "Kora 60" "Kora 60 Tone Parameters" "/Library/Image Capture/Devices/KoraUSBAccess.bundle" "Kora 60 Scanner.icc" "Kora 60 Device Parameters" }
resource 'STR#' 16061 "driver names, second model" { "Kora 60 II Image Parameters" "Kora 60 II" "Kora 60 II Tone Parameters" "/Library/Image Capture/Devices/KoraUSBAccess.bundle" "Kora 60 II Scanner.icc" "Kora 60 II Device Parameters" }
resource 'STR#' 16062 "driver file names" { "Tone Settings" "Kora 60 Preferences" "Kora 60 Kept Preview" "Kora 60 Undo Preview" "Kora 60 Document Types" "Kora 60 Document Image" "Kora 60 Glass Image" }

# Icon family of the files the driver writes: a plain page.
resource 'ICN#' 18000 { fill 128 0xFF fill 128 0xFF }
resource 'icl4' 18000 { fill 512 0x00 }
resource 'icl8' 18000 { fill 1024 0x00 }
resource 'ics#' 18000 { fill 32 0xFF fill 32 0xFF }
resource 'ics4' 18000 { fill 128 0x00 }
resource 'ics8' 18000 { fill 256 0x00 }
