#pragma once
// The rules of the material names in the material dialog: each name is
// unique (case matters), and a new material takes the name of the one it was
// copied from with its trailing number raised until it is free.

#include <string>
#include <vector>

namespace turnkit_ui {

// Trailing blanks removed (the dialog trims the name at the right).
std::string trim_right(const std::string& name);

// `name` without its trailing digits, followed by their number + 1 (0 when
// there are none), repeated until no name of `taken` equals it:
// Carbide -> Carbide1, HSS12 -> HSS13.
std::string next_free_name(const std::string& name, const std::vector<std::string>& taken);

// The order of the sorted name list: case-insensitive, then by the bytes.
bool material_name_before(const std::string& a, const std::string& b);

// The index in `names` of the material that a tool's `reference` means: the
// name spelled the same, else the first that differs only in case (the server
// looks materials up regardless of case); -1 for none.
int referenced_material(const std::string& reference, const std::vector<std::string>& names);

}  // namespace turnkit_ui
