#pragma once
// The required-options page's rules: the groups that installed options
// require and that some available option can serve, asked one at a time.

#include <string>
#include <vector>

#include "Kitwright/option/option_access.h"

namespace kitwright {

struct RequiredGroupInfo {
    std::string group;
    std::string satisfied_by;  // Name of the installed option; empty while open
};

struct RequiredCandidate {
    std::string friendly_name;
    int index = 0;  // in the option manager
};

class RequiredOptions {
public:
    explicit RequiredOptions(mivocfg::IMivoOptionMgr& manager) : manager_(manager) {}

    void CollectRequiredGroups();
    bool AreRequirementsMet();
    // The first open group, or empty.
    std::string OpenGroup() const;
    // The options that can serve the open group, in manager order.
    std::vector<RequiredCandidate> Candidates() const;
    // False, after the message, when an installed option already serves one
    // of the chosen option's groups.
    bool CheckSelectionConflicts(const OptionPtr& option);
    // Installs and enables the candidate unless it conflicts; whether the
    // requirements are met afterwards.
    bool Choose(int index);

    const std::vector<RequiredGroupInfo>& Groups() const { return groups_; }
    std::string PlatformName() const { return platform_; }

private:
    bool HasAvailableOptionInGroup(const std::string& group) const;
    RequiredGroupInfo* FindRequiredGroup(const std::string& group);

    mivocfg::IMivoOptionMgr& manager_;
    std::string platform_;
    std::vector<RequiredGroupInfo> groups_;
};

}  // namespace kitwright
