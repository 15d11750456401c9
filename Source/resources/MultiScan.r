# Resources of the multiple-document mode.

# Names of its files in the driver folder: 3 and 4 the threshold files, 5 the binarisation
# file, 6 the multi-crop parameter file.
resource 'STR#' 16200 "multiple-document files" { "" "" "Kora 60 Block Threshold" "Kora 60 User Threshold" "Kora 60 Binarization" "Kora 60 Multi-Crop Parameters" }

# Progress texts of a run: the scan of the glass; document n of m, taking the number of
# documents, the current one and the number again; a crop, taking the current one and the
# number of crops.
resource 'STR#' 17050 "multiple-document progress" { "Scanning the glass" "%d documents found: document %d of %d" "Crop %d of %d" }

# The progress window of a run: the panes of the scan's progress window below the text 'MuTx'.
resource 'PPob' 203 "multiple-document progress window" {
  u16 2 type 'LFwn' u16 4 i16 200 i16 312 i16 286 i16 712 pstr "Scanning"
  u16 3
  type 'capt' type 'MuTx' i16 14 i16 20 i16 30 i16 390 u32 0 i16 0 u8 0 pstr ""
  type 'prog' type 'Prog' i16 44 i16 20 i16 60 i16 330 u32 0 i16 0 u8 0 pstr ""
  type 'capt' type 'Perc' i16 44 i16 340 i16 60 i16 390 u32 0 i16 0 u8 0 pstr "0%"
}
