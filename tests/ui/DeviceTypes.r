# A model whose properties 1 (calibration before every scan offered) and 2 (thumbnail tools)
# are set, beside the shipped model's 4 and 7.
resource 'LFtp' 128 "model properties 1 and 2" {
  u32 0
  u8 1 u8 0  u8 1 u8 0  u8 0 u8 0  u8 1 u8 0  u8 0 u8 0  u8 0 u8 0  u8 1 u8 0
}
