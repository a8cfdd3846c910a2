#pragma once
// Connects the registry to the kernel: after an inch/metric switch the
// kernel asks for a forced comparison, so every display shows its values
// again in the new unit.

#include <functional>

class CInfoManager;
struct ControlContext;

// The connection lasts as long as this object. The hook that was installed
// before keeps running after the registry's, and is put back when this ends.
class InfoManagerUnitsHook {
public:
    explicit InfoManagerUnitsHook(CInfoManager& manager);
    ~InfoManagerUnitsHook();
    InfoManagerUnitsHook(const InfoManagerUnitsHook&) = delete;
    InfoManagerUnitsHook& operator=(const InfoManagerUnitsHook&) = delete;

private:
    std::function<void(ControlContext*)> previous_;
};
