(arcs both ways, the last one ending the program's motion)
G90 G20 G17
S1200 M3
G0 X1 Y-1
G1 Z-0.1 F10
G2 X2 Y-1 I0.5 J0 F20
G3 X1 Y-1 I-0.5 J0
G2 X1.5 Y-0.5 I0.5 J0
M30
