(Straight lines: absolute, incremental, rapid and feed, inch and metric)
G90 G20
G0 X1 Y-1
G1 Z-0.25 F20
X4
Y-3
G91 X-1 Y-1
G90
(a comment line moves nothing)
G21 G1 X25.4 Y-50.8
G20
G1 X1 Y-2 (already there)
G0 Z0
M2
