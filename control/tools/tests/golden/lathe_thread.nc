(Threading in passes with G78: every cut along Z is a thread pass, which)
(adds nothing to the estimated time.)
G90 G20
G0 Z-0.5 X-1.0
G78 Z-1.5 X-1.05 Q0.02 F10
G80
G0 Z0 X0
M30
