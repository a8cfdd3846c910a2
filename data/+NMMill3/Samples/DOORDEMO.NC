(DOORDEMO.NC - the power door of the NextMove mill #NM0004: with the)
(spindle stopped the door unlocks and opens, then closes and locks.)
G90 G20
G28 X0 Y0 Z0
M63 H102
M62 H102
G0 X1 Y-1
G0 X0 Y0
M2
