# Resources of the data source bundle.

# Version 1.0.0, release stage, region 0 (United States).
resource 'vers' 1 { u8 0x01 u8 0x00 u8 0x80 u8 0x00 u16 0 pstr "1.0.0" pstr "1.0.0, ORVIN" }

resource 'STR#' 16300 "framework" { "Telvane" }
resource 'STR#' 16301 "product" { "Vistrana Kora 60" }
resource 'STR#' 16302 "alerts" {
  "There is not enough memory to open the scanner driver."
  "Quit other applications and try again."
  "The scanner driver could not be loaded."
}
resource 'STR#' 16303 "button" { "OK" }
