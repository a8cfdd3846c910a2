#pragma once
// One installable option: what its option file (*.MOP) says of it, and the
// flags the option manager keeps for it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mivocfg {

struct CTKOption {
    // Flag bits of `flags`; the others are carried unchanged.
    static constexpr std::int32_t kAlwaysEnabled = 2;
    static constexpr std::int32_t kPermanent = 4;

    std::string name;  // the file title; the option's key in the base configuration's [Options]
    std::int32_t enabled = 0;
    std::int32_t installed = 0;
    std::string option_file_name;  // full path of the .MOP file
    std::string friendly_name;
    std::string internal_name;
    std::string help_text;
    std::string platform;
    std::string option_dll;
    std::string option_dll_function;
    std::int32_t flags = 0;
    std::int32_t load_order = 50;
    std::vector<std::string> load_after;
    std::vector<std::string> requirements;
    std::vector<std::string> required_groups;
    std::vector<std::string> groups;
    std::vector<std::string> files;

    // Name and enabled flag; friendly and internal names become the name.
    int Init(std::string option_name, std::int32_t enabled_flag);

    // Reads the option file: 1 when it could be opened, else 0 (nothing changes).
    int Load();

    // The script text of `section` of the option file; non-zero when not empty.
    int GetScript(std::string& script, std::string_view section = "Install") const;

    // 1 when one of the groups equals `group` without regard to case.
    int InGroup(std::string_view group) const;
};

}  // namespace mivocfg
