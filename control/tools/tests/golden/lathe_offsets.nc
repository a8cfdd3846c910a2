(The sample lathe's tool offsets: axis 0 is Z, axis 1 is X. G43 T.. takes
(the tool's Z and X offsets, G49 cancels them; a verify run applies none.)
G90 G20
G0 Z-1 X-1
G43 T2
G1 Z-2 X-1.5 F10
G43 T3
G1 Z-2.5 X-1.5
G49
G1 Z-2.5 X-1.5
G0 Z0 X0
M30
