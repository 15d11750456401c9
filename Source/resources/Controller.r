# Resources of the driver controller.

# The two scanner models: item 1 the product name, item 4 the about box's name, item 5 the companion application's process.
resource 'STR#' 16050 "first model" { "Vistrana Kora 60" "" "" "Vistrana Kora 60 Color Scanner" "Vistrana Console" }
resource 'STR#' 16051 "second model" { "Vistrana Kora 60 II" "" "" "Vistrana Kora 60 II Color Scanner" "Vistrana Console II" }

# The language of the system's defaults: "English" chooses US letter and inches.
resource 'STR#' 17000 "language" { "English" }

# The main window's layout: a document window with its Scan button; the rest of its contents
# come with the main window proper.
layout 128 "main window" {
  window 'lfUI' {
    frame 40 40 640 900 class 6 title "Kora 60"
    pane 'push' 'Scan' {
      frame 560 760 584 840
      data { message: type 'Scan' value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "Scan" }
    }
  }
}
