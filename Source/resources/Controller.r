# Resources of the driver controller.

# The two scanner models: item 1 the product name, item 5 the companion application's process.
resource 'STR#' 16050 "first model" { "Vistrana Kora 60" "" "" "" "Vistrana Console" }
resource 'STR#' 16051 "second model" { "Vistrana Kora 60 II" "" "" "" "Vistrana Console II" }

# The language of the system's defaults: "English" chooses US letter and inches.
resource 'STR#' 17000 "language" { "English" }

# The main window's layout: a document window with its Scan button; the rest of its contents
# come with the main window proper.
resource 'PPob' 128 "main window" {
  u16 2 type 'lfUI' u16 6 i16 40 i16 40 i16 640 i16 900 pstr "Kora 60"
  u16 1
  type 'push' type 'Scan' i16 560 i16 760 i16 584 i16 840 type 'Scan' i16 0 u8 1 pstr "Scan"
}
