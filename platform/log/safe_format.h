#pragma once
// Filling a printf-style text whose format comes from outside the program
// (a translation, a language file) without ever handing it to printf: each
// conversion ("%s", "%d", "%5.2f", ...) is replaced by the next argument as
// text, "%%" becomes "%", and a conversion without an argument left becomes
// empty. A bad translation can then garble a message but never read or
// write memory it should not.

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

std::string format_message(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace platform
