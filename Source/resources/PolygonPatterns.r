# Dash patterns of the polygon crops: four phases of one dash, each phase moving the dashes
# by two pixels. Stripes across the edge make the dashes: 17000 to 17003 run up to the right
# for edges that fall or stand (and level ones), 17004 to 17007 down to the right for edges
# that rise.
resource 'PAT ' 17000 "polygon dash 0" { hex "f0 e1 c3 87 0f 1e 3c 78" }
resource 'PAT ' 17001 "polygon dash 1" { hex "c3 87 0f 1e 3c 78 f0 e1" }
resource 'PAT ' 17002 "polygon dash 2" { hex "0f 1e 3c 78 f0 e1 c3 87" }
resource 'PAT ' 17003 "polygon dash 3" { hex "3c 78 f0 e1 c3 87 0f 1e" }
resource 'PAT ' 17004 "rising polygon dash 0" { hex "f0 78 3c 1e 0f 87 c3 e1" }
resource 'PAT ' 17005 "rising polygon dash 1" { hex "c3 e1 f0 78 3c 1e 0f 87" }
resource 'PAT ' 17006 "rising polygon dash 2" { hex "0f 87 c3 e1 f0 78 3c 1e" }
resource 'PAT ' 17007 "rising polygon dash 3" { hex "3c 1e 0f 87 c3 e1 f0 78" }
