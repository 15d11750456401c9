# Resources of the multiple-document mode.

# Names of its files in the driver folder: 3 and 4 the threshold files, 5 the binarisation
# file, 6 the multi-crop parameter file.
resource 'STR#' 16200 "multiple-document files" { "" "" "Kora 60 Block Threshold" "Kora 60 User Threshold" "Kora 60 Binarization" "Kora 60 Multi-Crop Parameters" }
