#pragma once
// Makes the changer kinds of this part known to controller start-up (by
// their "ATCType") and installs the M6 action of the automatic changers.
// Called at program start and by the headless runner.

void install_tool_changers();
