(DEMO.NC - a short turning profile on the sample lathe: Z is the spindle)
(axis, X the cross axis, both inside the travel from home)
G90 G20
G43 T1
G0 Z-0.5 X-0.5
G1 Z-2 X-0.5 F8
G1 Z-2.5 X-1
G18 G2 Z-3 X-1.5 K0 I-0.5
G1 Z-4
G0 X-0.25
G0 Z-0.5
G49
G0 Z0 X0
M30
