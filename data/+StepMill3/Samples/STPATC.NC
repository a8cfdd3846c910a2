(STPATC.NC - the stepper mill with a tool changer: home every axis, then)
(two tool changes with a short cut between them; puts tool 1 back, so)
(that the next run starts as this one did, and ends at the part zero)
G90 G20
G28 X0 Y0 Z0 C1
M6 T2
G0 X1 Y-1
G1 Z-0.2 F20
G1 X2 F30
G0 Z0
M6 T3
G0 X2 Y-2
M6 T1
G0 X0 Y0
M30
