(The sample lathe's turret indexes on M6 and takes the new tool's offsets:)
(M6 T3 Q1234 with tool 3 in place changes nothing; T5 is no tool of the)
(library, so the last change is refused. T0, the empty position, homes)
(the turret and takes no offsets.)
G90 G20
G0 Z-0.5 X-0.5
M6 T3
G0 Z-1 X-1
M6 T3 Q1234
G0 Z-1.2 X-1
M6 T2
G0 Z-1 X-1
M6 T4
G0 Z-1 X-1
M6 T0
G0 Z-1.1 X-1
M6 T5
M30
