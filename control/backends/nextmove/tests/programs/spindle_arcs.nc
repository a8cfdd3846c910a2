(spindle and coolant around arcs, a dwell and a corner)
G90 G20
M3 S1200
M8
G0 X1 Y-1
G1 Z-0.25 F15
G3 X2 Y-2 I1 J0
G2 X3 Y-1 I0 J1
G4 P0.2
G1 X3.5 Y-0.5
G18 G3 X3 Z-0.75 I-0.5 K0
G17
M9
M5
G0 Z0
G0 X0 Y0
M2
