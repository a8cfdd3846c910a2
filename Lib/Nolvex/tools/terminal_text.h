#pragma once
// Texts of the broker for the terminal: the message tables and the
// controller's messages are stored as GBK, the terminal shows UTF-8.

#include <string>

namespace nolvexctl {

// A GBK text as UTF-8; a byte that is no GBK becomes "?".
std::string GbkToUtf8(const char* text);

}  // namespace nolvexctl
