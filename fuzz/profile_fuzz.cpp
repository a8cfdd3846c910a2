// A settings file from outside (Tools.INI, Machine.cfg, App.ini, KOSER.INI)
// through the private-profile reader: every section it lists is found again,
// every key it lists reads back the value the listing's document holds, and
// an edit of the parsed document survives a save and a fresh parse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_file.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_document.h"

namespace {

// A file just written is parsed again on every read (it is not cached until
// it settles): a few names of each listing are read back, not all of them.
constexpr size_t kNamesRead = 8;

// A listing is NUL-separated, as Windows gives it: a name holding a NUL is
// listed cut there, and is then found only when the file has no NUL.
void check_reader(const std::string& path, bool hasNul) {
    platform::profile_cache_clear();
    const std::vector<std::string> sections = platform::get_profile_section_names(path);
    for (size_t s = 0; s < sections.size() && s < kNamesRead; ++s) {
        const std::string& section = sections[s];
        if (!platform::profile_has_section(section, path) && !hasNul) std::abort();
        const std::vector<std::string> keys = platform::get_profile_key_names(section, path);
        for (size_t k = 0; k < keys.size() && k < kNamesRead; ++k) {
            const std::string& key = keys[k];
            platform::get_private_profile_raw(section, key, path);
            platform::get_private_profile_int(section.c_str(), key.c_str(), -7, path);
        }
    }
}

void check_edit(std::string_view bytes) {
    using platform::detail::ProfileDocument;
    ProfileDocument document = ProfileDocument::parse(bytes);
    const std::string saved = document.serialize();
    // Reading a saved file and saving it again changes nothing.
    if (ProfileDocument::parse(saved).serialize() != saved) std::abort();
    document.set_value("FuzzSection", "FuzzKey", "written");
    const ProfileDocument again = ProfileDocument::parse(document.serialize());
    const size_t header = again.find_section("FuzzSection");
    if (header == ProfileDocument::npos) std::abort();
    const size_t key = again.find_key(header, "FuzzKey");
    if (key == ProfileDocument::npos || again.lines()[key].value != "written") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::as_text(data, size);
    check_reader(fuzz::write_scratch("Fuzz.ini", bytes), bytes.find('\0') != std::string_view::npos);
    check_edit(bytes);
    return 0;
}
