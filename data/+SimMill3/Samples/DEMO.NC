(DEMO.NC - a short pocket outline on the simulated mill)
G90 G20
G0 X0 Y0
G0 Z0.1
G1 Z-0.05 F10
G1 X2 F20
G1 Y1
G2 X1.5 Y1.5 I-0.5 J0
G1 X0
G1 Y0
G0 Z0.5
G0 X0 Y0
M2
