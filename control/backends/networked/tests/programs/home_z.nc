(reference return: with G91 G28 Z0 the intermediate point is where Z is,)
(so only the controller homing moves Z up; without a C word every axis homes)
G20 G90
G0 X1 Y-1 Z-0.2
G91 G28 Z0
G90 G0 X0.5 Y-0.5
M30
