(Sub-programs: a call with repeats, a nested call, a return to a label)
G90 G20
G0 X1 Y-1
M98 P100 L3
M98 P200
G0 X9 (never reached: O200 returns to N10)
N10 G0 Y-5
M30
O100
G91 G1 X1 F40
G90
M99
O200
G0 Y-4
M98 P100
M99 P10
