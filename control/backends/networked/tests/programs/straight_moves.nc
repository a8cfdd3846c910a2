(straight moves at rapid and feed, each axis alone and together)
G90 G20
G0 X1 Y-1
G1 X2 Y-2 F10
G1 Z-0.5
G0 Z0
G1 X0.5 Y-0.5 Z-0.25 F30
G0 X0 Y0 Z0
M30
