#pragma once
// The made-available page's list: options not installed that the
// technician may offer on the target machine. The list and its index table
// belong to one option manager; a new manager (another platform) starts
// them afresh, since its indexes name other options.

#include <string>
#include <vector>

#include "Kitwright/option/option_access.h"

namespace kitwright {

struct OfferedOption {
    std::string friendly_name;
    int index = 0;
    bool ticked = false;
};

class MadeAvailableList {
public:
    // The list as the page shows it after activation, sorted by text.
    void Activate(const OptionMgrPtr& manager);
    void CheckAll(bool ticked);
    std::vector<OfferedOption>& Entries() { return entries_; }
    // The Names of the ticked entries, in list order.
    std::vector<std::string> TickedNames() const;

private:
    void Sort();

    OptionMgrPtr manager_;
    std::vector<bool> listed_;
    std::vector<OfferedOption> entries_;
};

}  // namespace kitwright
