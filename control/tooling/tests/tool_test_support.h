#pragma once
// A temporary folder for tool library files, and one value read back.

#include <string>

#include "control/kernel/tests/control_test_support.h"
#include "platform/profile/profile.h"

namespace tooling_test {

using control_test::TempFolder;

// The value of a key as the file now holds it; "<none>" when it has none.
inline std::string value(const TempFolder& folder, const std::string& name, const char* section, const char* key) {
    return platform::get_private_profile_string(section, key, "<none>", folder.path() / name);
}

}  // namespace tooling_test
