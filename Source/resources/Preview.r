# Cursors, dash patterns and label traits of the preview view, its rulers and crop frames.

resource 'CURS' 16000 "crop" {
  hex "01 00 01 00 01 00 01 00 01 00 01 00 01 00 ff fe 01 00 01 00 01 00 01 00 01 00 01 00 01 00 00 00"
  hex "03 80 03 80 03 80 03 80 03 80 03 80 03 80 ff ff 03 80 03 80 03 80 03 80 03 80 03 80 03 80 00 00"
  i16 7 i16 7 }
resource 'CURS' 16001 "move picture" {
  hex "01 80 1a 70 26 48 26 4a 12 4d 12 49 68 09 98 01 88 02 40 02 20 02 20 04 10 04 08 08 04 08 04 08"
  hex "03 c0 3f f8 7f fc 7f ff 3f ff 3f ff fc 1f fc 03 dc 07 e0 07 70 07 70 0e 38 0e 1c 1c 0e 1c 0e 1c"
  i16 8 i16 8 }
resource 'CURS' 16002 "zoom in" {
  hex "0f 00 30 c0 46 20 46 20 9f 90 9f 90 86 10 86 10 40 20 40 20 30 f0 0f 38 00 1c 00 0e 00 07 00 02"
  hex "1f 80 79 e0 ef 70 ef 70 ff f8 ff f8 cf 38 cf 38 e0 70 e0 70 79 f8 1f fc 00 3e 00 1f 00 0f 00 07"
  i16 6 i16 6 }
resource 'CURS' 16003 "zoom out" {
  hex "0f 00 30 c0 40 20 40 20 80 10 9f 90 9f 90 80 10 40 20 40 20 30 f0 0f 38 00 1c 00 0e 00 07 00 02"
  hex "1f 80 79 e0 e0 70 e0 70 c0 38 ff f8 ff f8 c0 38 e0 70 e0 70 79 f8 1f fc 00 3e 00 1f 00 0f 00 07"
  i16 6 i16 6 }
resource 'CURS' 16004 "zoom at its limit" {
  hex "0f 00 30 c0 40 20 40 20 80 10 80 10 80 10 80 10 40 20 40 20 30 f0 0f 38 00 1c 00 0e 00 07 00 02"
  hex "1f 80 79 e0 e0 70 e0 70 c0 38 c0 38 c0 38 c0 38 e0 70 e0 70 79 f8 1f fc 00 3e 00 1f 00 0f 00 07"
  i16 6 i16 6 }
resource 'CURS' 16005 "top and bottom edges" {
  hex "01 00 03 80 01 00 01 00 01 00 01 00 01 00 01 00 01 00 01 00 01 00 01 00 03 80 01 00 00 00 00 00"
  hex "03 80 07 c0 03 80 03 80 03 80 03 80 03 80 03 80 03 80 03 80 03 80 03 80 07 c0 03 80 00 00 00 00"
  i16 7 i16 7 }
resource 'CURS' 16006 "left and right edges" {
  hex "00 00 00 00 00 00 00 00 00 00 00 00 20 08 7f fc 20 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
  hex "00 00 00 00 00 00 00 00 00 00 00 00 70 1c ff fe 70 1c 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
  i16 7 i16 7 }
resource 'CURS' 16007 "top-left and bottom-right corners" {
  hex "f0 00 c0 00 a0 00 90 00 08 00 04 00 02 00 01 00 00 80 00 40 00 20 00 10 00 09 00 05 00 03 00 0f"
  hex "f8 00 e0 00 f0 00 f8 00 1c 00 0e 00 07 00 03 80 01 c0 00 e0 00 70 00 38 00 1f 00 0f 00 07 00 1f"
  i16 7 i16 7 }
resource 'CURS' 16008 "top-right and bottom-left corners" {
  hex "00 0f 00 03 00 05 00 09 00 10 00 20 00 40 00 80 01 00 02 00 04 00 08 00 90 00 a0 00 c0 00 f0 00"
  hex "00 1f 00 07 00 0f 00 1f 00 38 00 70 00 e0 01 c0 03 80 07 00 0e 00 1c 00 f8 00 f0 00 e0 00 f8 00"
  i16 7 i16 7 }
resource 'CURS' 16009 "move crop" {
  hex "01 00 03 80 07 c0 01 00 11 10 31 18 7f fc 31 18 11 10 01 00 07 c0 03 80 01 00 00 00 00 00 00 00"
  hex "03 80 07 c0 0f e0 03 80 3b b8 7b bc ff fe 7b bc 3b b8 03 80 0f e0 07 c0 03 80 00 00 00 00 00 00"
  i16 7 i16 7 }
resource 'CURS' 16010 "black point" {
  hex "00 0e 00 1f 00 3f 00 fe 00 7c 00 b8 01 18 02 20 04 40 08 80 11 00 22 00 44 00 48 00 b0 00 40 00"
  hex "00 1f 00 3f 00 7f 01 ff 00 fe 01 fc 03 bc 07 70 0e e0 1d c0 3b 80 77 00 ee 00 fc 00 f8 00 e0 00"
  i16 15 i16 1 }
resource 'CURS' 16011 "grey point" {
  hex "00 0f 00 1f 00 3f 00 ff 00 7c 00 fc 01 1c 03 30 04 40 0c c0 11 00 33 00 44 00 4c 00 f0 00 40 00"
  hex "00 1f 00 3f 00 7f 01 ff 00 fe 01 fe 03 be 07 f8 0e e0 1f e0 3b 80 7f 80 ee 00 fe 00 f8 00 e0 00"
  i16 15 i16 1 }
resource 'CURS' 16012 "white point" {
  hex "40 0a 40 0a 40 2a 40 aa 40 28 40 a8 40 08 42 20 40 00 48 80 40 00 62 00 40 00 48 00 e0 00 40 00"
  hex "e0 1f e0 1f e0 7f e1 ff e0 7c e1 fc e0 1c e7 70 e0 00 fd c0 e0 00 f7 00 e0 00 fc 00 f0 00 e0 00"
  i16 15 i16 1 }

# Four phases of one moving dash: diagonal stripes two pixels apart.
resource 'PAT ' 16000 "dash phase 0" { hex "f0 e1 c3 87 0f 1e 3c 78" }
resource 'PAT ' 16001 "dash phase 1" { hex "c3 87 0f 1e 3c 78 f0 e1" }
resource 'PAT ' 16002 "dash phase 2" { hex "0f 1e 3c 78 f0 e1 c3 87" }
resource 'PAT ' 16003 "dash phase 3" { hex "3c 78 f0 e1 c3 87 0f 1e" }

# Ruler labels: a small black face, standing on a baseline 7 pixels below a horizontal ruler's top.
resource 'Txtr' 16007 "ruler labels" {
  size: i16 9 style: i16 0 just: i16 0 mode: i16 1 red: u16 0 green: u16 0 blue: u16 0 font: pstr "Kora"
}
