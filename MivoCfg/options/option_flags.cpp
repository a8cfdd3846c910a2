// Keeping the options' installed and enabled flags in the base
// configuration's [Options] section, and checking the selection.

#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/options/option_manager.h"
#include "platform/files/files.h"

namespace mivocfg {
namespace {

// The entry of an installed option: "1" when enabled, "0" when not; an
// entry that already agrees (2 for an enabled option) is left alone.
bool write_installed(INISection& options, const CTKOption& option) {
    const std::string text = option.enabled ? "1" : "0";
    INIValue* entry = options.FindValue(option.name);
    if (!entry) {
        options.AddValue(INIValue(option.name, text));
        return true;
    }
    bool changed = false;
    if ((read_decimal(entry->value()) != 0) != (option.enabled != 0)) {
        entry->set_value(text);
        changed = true;
    }
    // An option installed again after being removed in this session must
    // come back into the file, not stay marked deleted.
    if (entry->is_deleted()) {
        entry->revive();
        changed = true;
    }
    return changed;
}

bool write_removed(INISection* options, const CTKOption& option) {
    INIValue* entry = options ? options->FindValue(option.name) : nullptr;
    if (!entry || entry->is_deleted()) return false;
    entry->mark_deleted();
    return true;
}

}  // namespace

bool COptionMgr::WriteOptionFlags(bool force, bool* saved) {
    std::shared_ptr<INISection> options = base_model_->FindSection("Options");
    bool changed = false;
    for (const auto& item : options_) {
        const CTKOption& option = item->option();
        if (!option.installed) {
            changed |= write_removed(options.get(), option);
            continue;
        }
        if (!options) {
            // A base configuration without the section gets one for its flags.
            base_model_->AddSection("Options");
            options = base_model_->sections().back();
        }
        changed |= write_installed(*options, option);
    }
    *saved = true;
    if (changed || force) *saved = base_model_->Save(base_file_) != 0;
    return changed;
}

namespace {

// Whether required group `group` has, on this platform, some option at all
// (a candidate) and an installed and enabled one.
struct GroupState {
    bool has_candidate = false;
    bool satisfied = false;
};

GroupState group_state(const COptionMgr::OptionList& options, const std::string& group,
                       const std::string& platform_name) {
    GroupState state;
    for (const auto& item : options) {
        const CTKOption& option = item->option();
        if (!option.InGroup(group) || !platform::equals_nocase(option.platform, platform_name)) continue;
        state.has_candidate = true;
        if (option.installed && option.enabled) {
            state.satisfied = true;
            return state;
        }
    }
    return state;
}

std::string article_for(const std::string& group) {
    const char first = group.empty() ? '\0' : static_cast<char>(group.front() | 0x20);
    return std::string_view("aeiou").find(first) != std::string_view::npos && first != '\0' ? "an" : "a";
}

}  // namespace

bool COptionMgr::ValidateOptionSelection(std::string& errors) const {
    errors.clear();
    for (const auto& item : options_) {
        if (!item->option().installed) continue;
        for (const std::string& group : item->option().required_groups) {
            const GroupState state = group_state(options_, group, platform_);
            if (!state.has_candidate || state.satisfied) continue;
            if (!errors.empty()) errors += "\n";
            errors += "You must install and enable " + article_for(group) + " '" + group + "' Option.";
        }
    }
    return errors.empty();
}

}  // namespace mivocfg
