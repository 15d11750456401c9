# A model that takes a film adapter (property 2) and whose film sources leave the multiple-photo
# button out (property 3), beside the shipped model's 4 and 7.
resource 'LFtp' 128 "model properties 2 and 3" {
  u32 0
  u8 0 u8 0  u8 1 u8 0  u8 1 u8 0  u8 1 u8 0  u8 0 u8 0  u8 0 u8 0  u8 1 u8 0
}
