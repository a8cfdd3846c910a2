(skip moves on an input the machine does not enable, between other moves)
G90 G20
G0 X0.5 Y-0.5
G31 X1.5 Y-1.5 F20
G1 X2 F15
G31 Z-0.25 F10
G0 Z0
G0 X0 Y0
M2
