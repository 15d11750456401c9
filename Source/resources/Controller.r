# Resources of the driver controller.

# The two scanner models: item 1 the product name, item 4 the about box's name, item 5 the companion application's process.
resource 'STR#' 16050 "first model" { "Vistrana Kora 60" "" "" "Vistrana Kora 60 Color Scanner" "Vistrana Console" }
resource 'STR#' 16051 "second model" { "Vistrana Kora 60 II" "" "" "Vistrana Kora 60 II Color Scanner" "Vistrana Console II" }

# The language of the system's defaults: "English" chooses US letter and inches.
resource 'STR#' 17000 "language" { "English" }

