#pragma once
// Connects the registry to the kernel: after an inch/metric switch the
// kernel asks for a forced comparison, so every display shows its values
// again in the new unit. The hook that was installed before keeps running.

class CInfoManager;

void install_info_manager_hooks(CInfoManager& manager);
