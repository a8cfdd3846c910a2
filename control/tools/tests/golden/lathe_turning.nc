(Multi-pass turning and facing: G77 turns, depth along X by Q; with Q0 one)
(pass; R tapers, and an R against the depth runs the reverse taper; G79)
(faces, depth along Z.)
G90 G20
G0 Z-0.5 X-1.0
G77 Z-1.5 X-1.3 Q0.1 F6
G80
G0 Z-0.5 X-1.0
G77 Z-1.5 X-1.2 Q0 R-0.05 F6
G80
G0 Z-0.5 X-1.0
G77 Z-1.5 X-1.2 Q0.1 R0.1 F6
G80
G0 Z-0.5 X-1.0
G79 Z-0.7 X-1.5 Q0.1 F6
G80
G0 Z0 X0
M30
