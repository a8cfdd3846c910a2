(DEMO.NC - a short pocket outline of straight moves, inside the networked mill's travel from home)
G90 G20
G0 X1 Y-1
G0 Z-0.5
G1 Z-1 F10
G1 X3 F20
G1 Y-2
G1 X1
G1 Y-1
G0 Z0
G0 X0 Y0
M2
