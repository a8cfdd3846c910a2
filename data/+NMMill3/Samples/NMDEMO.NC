(NMDEMO.NC - the NextMove mill's own sequences: reference return, a manual)
(tool change, tool-height measuring on the sensor and a short cut. On the)
(simulated card give the sensor a surface first, beside the running card:)
(nmcard --control "probe-surface 2 -0.5 14" sends it to that card)
G90 G20
G28 X0 Y0 Z0
T2 M6
G131.2
G0 X1 Y-1
M3 S1000
G0 Z-0.2
G1 Z-0.4 F10
G1 X3 F20
G2 X2.5 Y-1.5 I-0.5 J0
G1 X1
G0 Z0
M5
G0 X0 Y0
M2
