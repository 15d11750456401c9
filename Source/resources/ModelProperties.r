# The scanner model's properties: a 32-bit word, then one byte each (with a pad byte after)
# for 1 a sensor other than a contact image sensor, 2 a film adapter can be fitted, 3 the
# multiple-photo controls are hidden for film, 4 16-bit output, 5 a silent mode, 6 (unused),
# 7 no dust-and-scratch retouching on film. This model: a contact image sensor, no film unit,
# 16-bit output.
resource 'LFtp' 128 "model properties" {
  u32 0
  u8 0 u8 0
  u8 0 u8 0
  u8 0 u8 0
  u8 1 u8 0
  u8 0 u8 0
  u8 0 u8 0
  u8 0
}
