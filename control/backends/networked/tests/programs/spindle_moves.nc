(the spindle started, at speed, moves cut, the spindle stopped)
G90 G20
S1200 M3
G0 X1 Y-1
G1 Z-0.25 F10
G1 X2 F20
M5
G0 Z0
M30
