(Drilling along Z on the sample lathe: G81 drills, G83 pecks by Q and)
(G85 feeds out at 1.6 times the feed; G98 returns to the initial level,)
(G99 to the R level.)
G90 G20
G0 Z-0.5 X0
G98 G81 R-0.6 Z-1.0 F5
G80
G99 G83 R-0.6 Z-1.35 Q0.25 F5
G80
G98 G85 X-0.2 R-0.6 Z-0.9 F4
G80
G0 Z0 X0
M30
