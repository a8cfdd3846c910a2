(STPDEMO.NC - a short cut on the stepper mill: rapids, feeds, a spindle)
(start and an output, with positions read back from the card)
G90 G20
G0 X1 Y-1
M3 S1000
G1 Z-0.2 F20
G1 X2.5 F30
G1 Y-2
G1 X1
G0 Z0
M5
G0 X0 Y0
M2
