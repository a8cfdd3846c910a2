(a bare reference return homes every axis of the machine: X, Y and Z)
G20 G90
G0 X1 Y-1 Z-0.2
G28
G0 X0.5 Y-0.5
M30
