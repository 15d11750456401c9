# Resources of the scanner object.

# The model's properties: a word, then the flags 1 to 7 a byte each at every other offset.
# 4: 16-bit output; 5: a silent mode; 7: no dust removal on film (there is no film unit).
resource 'LFtp' 128 "model properties" {
  u32 0
  u8 0 u8 0  u8 0 u8 0  u8 0 u8 0  u8 1 u8 0  u8 0 u8 0  u8 0 u8 0  u8 1 u8 0
}
