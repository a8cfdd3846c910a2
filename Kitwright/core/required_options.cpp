/*
 * Works out which option groups still need a choice and applies the technician's answers.
 * Installed options name the groups they require; a group counts as open until an installed option
 * belongs to it. Each answer changes the option manager, after which the groups are collected
 * anew, so the list follows the manager's state. OpenGroup and Candidates read the result of the
 * last collection, so AreRequirementsMet has to run before them.
 */
#include "Kitwright/core/required_options.h"

#include <algorithm>

#include "control/services/common/message_box.h"
#include "platform/files/files.h"
#include "platform/log/safe_format.h"

namespace kitwright {
namespace {

// Spelled as the technicians have always seen it.
constexpr const char* kConflict =
    "'%s' in not a valid selection.  The '%s' option already satisfies the '%s' requirement.";

}  // namespace

// The pointer leads into groups_ and is valid only until that vector next changes.
RequiredGroupInfo* RequiredOptions::FindRequiredGroup(const std::string& group) {
    const auto found = std::find_if(groups_.begin(), groups_.end(), [&](const RequiredGroupInfo& info) {
        return platform::equals_nocase(info.group, group);
    });
    return found == groups_.end() ? nullptr : &*found;
}

bool RequiredOptions::HasAvailableOptionInGroup(const std::string& group) const {
    for (int i = 0, n = option_count(manager_); i < n; ++i) {
        const OptionPtr option = option_at(manager_, i);
        if (valid_for_platform(manager_, option) && !installed(*option) && in_group(*option, group)) return true;
    }
    return false;
}

// Lists each required group once, compared without case, and clears every earlier satisfied_by.
void RequiredOptions::CollectRequiredGroups() {
    platform_ = manager_platform(manager_);
    groups_.clear();
    for (int i = 0, n = option_count(manager_); i < n; ++i) {
        const OptionPtr option = option_at(manager_, i);
        if (!installed(*option)) continue;
        for (int g = 0, count = required_group_count(*option); g < count; ++g) {
            const std::string group = required_group_at(*option, g);
            // A group that no uninstalled option can serve is left out, as asking for it would
            // offer an empty choice and never end.
            if (!FindRequiredGroup(group) && HasAvailableOptionInGroup(group)) groups_.push_back({group, {}});
        }
    }
}

bool RequiredOptions::AreRequirementsMet() {
    CollectRequiredGroups();
    for (int i = 0, n = option_count(manager_); i < n; ++i) {
        const OptionPtr option = option_at(manager_, i);
        if (!installed(*option)) continue;
        for (int g = group_count(*option) - 1; g >= 0; --g) {
            // When several installed options serve the group, the last in manager order is
            // recorded.
            if (RequiredGroupInfo* info = FindRequiredGroup(group_at(*option, g)))
                info->satisfied_by = name_of(*option);
        }
    }
    return OpenGroup().empty();
}

std::string RequiredOptions::OpenGroup() const {
    for (const RequiredGroupInfo& info : groups_) {
        if (info.satisfied_by.empty()) return info.group;
    }
    return {};
}

// Uses the same test as HasAvailableOptionInGroup, so a group collected as required has at least
// one candidate while the options stay unchanged.
std::vector<RequiredCandidate> RequiredOptions::Candidates() const {
    std::vector<RequiredCandidate> list;
    const std::string group = OpenGroup();
    if (group.empty()) return list;
    for (int i = 0, n = option_count(manager_); i < n; ++i) {
        const OptionPtr option = option_at(manager_, i);
        if (valid_for_platform(manager_, option) && !installed(*option) && in_group(*option, group))
            list.push_back({friendly_name(*option), i});
    }
    return list;
}

// Looks at all groups of the option, not just the open one. The option must not be installed yet,
// or it would be found as its own conflict.
bool RequiredOptions::CheckSelectionConflicts(const OptionPtr& option) {
    for (int g = group_count(*option) - 1; g >= 0; --g) {
        const std::string group = group_at(*option, g);
        if (group.empty()) continue;
        for (int i = 0, n = option_count(manager_); i < n; ++i) {
            const OptionPtr other = option_at(manager_, i);
            if (!installed(*other) || !in_group(*other, group)) continue;
            shell::show_message(
                platform::format_message(kConflict, {friendly_name(*option), friendly_name(*other), group}),
                shell::MB_OK | shell::MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

// A conflicting choice changes nothing, and the group stays open for another answer.
bool RequiredOptions::Choose(int index) {
    const OptionPtr option = option_at(manager_, index);
    if (CheckSelectionConflicts(option)) {
        set_installed(*option, true);
        set_enabled(*option, true);
    }
    return AreRequirementsMet();
}

}  // namespace kitwright
