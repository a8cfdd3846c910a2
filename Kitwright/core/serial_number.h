#pragma once
// The machine serial number: its two valid forms and its archive folder.

#include <string>
#include <string_view>

namespace kitwright {

// "###-##AA-####" or "####-##AA-####" (digits, letters), blanks around it ignored.
bool is_serial_number_valid(std::string_view text);
std::string trim_blanks(std::string_view text);
// Something exists at the archive root followed by the serial number.
bool archive_exists(const std::string& archive_root, const std::string& serial);

}  // namespace kitwright
