(The sample lathe's library has tools 0 to 20: T21 is no tool.)
G90 G20
G0 Z-1 X-1
G43 T21
G0 Z0 X0
M30
