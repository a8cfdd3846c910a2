(Arcs in the XY plane: half circles both ways, a full circle, a helix)
G90 G20 G17
G0 X2 Y-3
G1 Z-0.1 F30
G2 X4 Y-3 I1 J0
G3 X2 Y-3 I-1 J0
G2 X2 Y-3 I1 J0 (full circle: back where it began)
G3 X3 Y-2 Z-0.3 I1 J0
G0 Z0
M2
