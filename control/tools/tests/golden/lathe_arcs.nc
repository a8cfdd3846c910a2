(Arc roughing: G72 counter-clockwise and G73 clockwise arcs around the)
(centre K I from the start, stepping by Q from the corner to the arc.)
G90 G20
G0 Z-1.0 X-1.5
G72 Z-1.5 X-1.0 K-0.5 I0 Q0.2 F5
G80
G0 Z-1.5 X-1.0
G73 Z-1.0 X-1.5 K0 I-0.5 Q0.2 F5
G80
G0 Z0 X0
M30
