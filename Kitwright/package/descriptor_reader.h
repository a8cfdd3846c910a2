#pragma once
// Reading the option sections of a package descriptor. Section and key lists
// are read whole and in file order, so a long descriptor loses nothing.

#include <string>
#include <vector>

#include "Kitwright/package/install_verbs.h"

namespace kitwright {

struct DescriptorOption {
    std::string section;  // upper-case, as listed
    std::string name;
    std::string desc;
    std::string install_desc;
    bool silent = false;
    std::vector<InstallAction> actions;  // in file order, known verbs only
};

// The option sections ("OPTION" + number, without case) in file order,
// upper-cased.
std::vector<std::string> list_option_sections(const std::string& descriptor);

// [section] Include as a boolean, default true.
bool option_included(const std::string& descriptor, const std::string& section);

// Name, Desc, InstallDesc, Silent and the "ACTION" + number keys in file
// order; unknown verbs and values without a comma are dropped.
DescriptorOption read_descriptor_option(const std::string& descriptor, const std::string& section);

}  // namespace kitwright
