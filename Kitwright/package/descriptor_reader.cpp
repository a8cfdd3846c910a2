/*
 * Reads a package descriptor one option at a time. Callers list the sections, ask option_included
 * about each where it matters, and then read the option; read_descriptor_option does not look at
 * Include itself.
 */
#include "Kitwright/package/descriptor_reader.h"

#include "Kitwright/package/descriptor_names.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace kitwright {

std::vector<std::string> list_option_sections(const std::string& descriptor) {
    std::vector<std::string> sections;
    for (const std::string& name : platform::get_profile_section_names(descriptor)) {
        if (is_option_section(name)) sections.push_back(to_upper_ascii(name));
    }
    return sections;
}

bool option_included(const std::string& descriptor, const std::string& section) {
    return platform::ProfileFile(descriptor).GetBool(section, "Include", true);
}

DescriptorOption read_descriptor_option(const std::string& descriptor, const std::string& section) {
    const platform::ProfileFile file(descriptor, section);
    DescriptorOption option;
    option.section = section;
    option.name = file.GetString(section, "Name", "");
    option.desc = file.GetString(section, "Desc", "");
    option.install_desc = file.GetString(section, "InstallDesc", "");
    option.silent = file.GetBool(section, "Silent", false);
    for (const std::string& key : platform::get_profile_key_names(section, descriptor)) {
        if (!is_action_key(key)) continue;
        // Dropped keys leave no gap, so an action's position is not its key number: if Action1 has
        // an unknown verb, Action2 follows Action0 at index 1.
        if (auto action = parse_install_action(file.GetString(section, key, ""))) {
            option.actions.push_back(std::move(*action));
        }
    }
    return option;
}

}  // namespace kitwright
