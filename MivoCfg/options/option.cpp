#include "MivoCfg/options/option.h"

#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/ini/mem_ini.h"
#include "MivoCfg/options/script_text.h"
#include "platform/files/files.h"

namespace mivocfg {
namespace {

std::string trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// Items between commas, taken as they stand: "Tools, Probe" gives "Tools"
// and " Probe"; ",Tools" gives "" and "Tools".
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        items.push_back(text.substr(start, comma - start));
    }
    items.push_back(text.substr(start));
    return items;
}

// A list key that is absent or empty leaves the list as it was.
void read_list(const INISection& section, std::string_view key, std::vector<std::string>& list) {
    const INIValue* entry = section.FindValue(key);
    if (!entry) return;
    const std::string text = trimmed(entry->value());
    if (!text.empty()) list = split_list(text);
}

const std::string* value_of(const INISection& section, std::string_view key) {
    const INIValue* entry = section.FindValue(key);
    return entry ? &entry->value() : nullptr;
}

std::string trimmed_or_empty(const INISection& section, std::string_view key) {
    const std::string* value = value_of(section, key);
    return value ? trimmed(*value) : std::string();
}

void read_info(const INISection& info, CTKOption& option) {
    // Without a FriendlyName the option keeps showing its own name: an empty
    // one would leave it nameless in lists and, through the internal name,
    // unknown to isOptionEnabled.
    if (const std::string* friendly = value_of(info, "FriendlyName")) option.friendly_name = trimmed(*friendly);
    const std::string* internal = value_of(info, "InternalName");
    option.internal_name = internal ? trimmed(*internal) : option.friendly_name;
    option.platform = trimmed_or_empty(info, "Platform");
    option.option_dll = trimmed_or_empty(info, "OptDLL");
    option.option_dll_function = trimmed_or_empty(info, "OptFn");
    option.flags = 0;
    // A bit pattern: the top bit is one of the carried bits, not a sign to
    // clamp on (clamping would set the always-enabled and permanent bits).
    if (const std::string* flags = value_of(info, "Flags"))
        option.flags = static_cast<std::int32_t>(read_dword(*flags));
    read_list(info, "Group", option.groups);
    read_list(info, "Files", option.files);
    option.help_text = trimmed_or_empty(info, "HelpText");
    if (const std::string* order = value_of(info, "LoadOrder")) option.load_order = read_decimal(*order);
}

}  // namespace

int CTKOption::Init(std::string option_name, std::int32_t enabled_flag) {
    name = std::move(option_name);
    enabled = enabled_flag;
    friendly_name = name;
    internal_name = name;
    return 1;
}

int CTKOption::Load() {
    CMemINI file;
    if (!file.Load(option_file_name)) return 0;
    if (const auto dependencies = file.FindSection("Dependencies")) {
        read_list(*dependencies, "LoadAfter", load_after);
        read_list(*dependencies, "Requires", requirements);
        read_list(*dependencies, "RequiredGroups", required_groups);
    }
    if (const auto info = file.FindSection("Info")) read_info(*info, *this);
    return 1;
}

int CTKOption::GetScript(std::string& script, std::string_view section) const {
    return ReadScriptFile(option_file_name, script, section);
}

int CTKOption::InGroup(std::string_view group) const {
    for (const std::string& own : groups) {
        if (platform::equals_nocase(own, group)) return 1;
    }
    return 0;
}

}  // namespace mivocfg
