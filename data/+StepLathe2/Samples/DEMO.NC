(DEMO.NC - the stepper lathe: a turning pass with tool 1, the turret)
(indexes to tool 3 for a groove and back to tool 1; ends at home)
G90 G20
M6 T1
G0 Z-0.5 X-0.5
G1 Z-2 X-0.5 F8
G1 Z-2.5 X-1
G0 X-0.25
M6 T3
G0 Z-1.5 X-0.5
G1 X-0.75 F2
G0 X-0.25
M6 T1
G49
G0 Z0 X0
M30
