(L3 with an incremental end point: the drilling cycle runs three times,)
(moving on by the increment along X before the second and third.)
G90 G20
G0 Z-0.5 X-0.2
G91 G98 G81 X-0.2 R-0.1 Z-0.4 L3 F5
G90 G80
G0 Z0 X0
M30
