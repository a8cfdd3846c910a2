(two rigidly tapped holes: pitch 0.2 from F100 S500, then pecks of Q1 turn)
G90 G20
G0 X1 Y-1 Z0
M3 S500
G98 G84 R-0.1 Z-0.5 F100
X1.5 Q1
G80
M5
G0 X2
M2
