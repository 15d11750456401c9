# The progress window of scans: a movable-modal driver window with the bar 'Prog' (0 to 100)
# and the percentage 'Perc'.
resource 'PPob' 200 "progress window" {
  u16 2 type 'LFwn' u16 4 i16 200 i16 312 i16 262 i16 712 pstr "Scanning"
  u16 2
  type 'prog' type 'Prog' i16 20 i16 20 i16 36 i16 330 u32 0 i16 0 u8 0 pstr ""
  type 'capt' type 'Perc' i16 20 i16 340 i16 36 i16 390 u32 0 i16 0 u8 0 pstr "0%"
}
