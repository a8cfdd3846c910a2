(a slow cut: the spindle load input comes on while it runs)
G90 G20
S1200 M3
G1 X1 F3
M5
M30
