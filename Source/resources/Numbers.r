# The number-parts table by which the framework reads number texts (172 bytes). Each symbol
# sits in the first byte of its two-byte entry.

resource 'NoPt' 200 "number parts" {
  u16 1                                   # version
  str "'\x00" str "'\x00"                 # left and right quote
  str "^\x00" str "#\x00" str "#\x00"     # lead placer, leader, non-leader
  str "0\x00" str "%\x00"                 # zero lead, percent
  str "+\x00" str "-\x00"                 # plus and minus sign
  str ",\x00" fill 2 0 str ";\x00"        # thousands, reserved, separator
  str "\\\x00" str ".\x00"                # escape, decimal point
  fill 34 0                               # the other 17 tokens
  u16 2 str "E+" fill 18 0                # exponent plus
  u16 2 str "E-" fill 18 0                # exponent minus
  u16 1 str "E\x00" fill 18 0             # exponent without sign
  u16 0 fill 20 0                         # alternate digits
  fill 20 0                               # reserved
}
