#include "Lib/Nolvex/tools/terminal_text.h"

#include <iconv.h>

#include <cstring>

namespace nolvexctl {

std::string GbkToUtf8(const char* text) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    size_t left = std::strlen(text);
    // A GBK character (one or two bytes) is at most three bytes of UTF-8.
    std::string out(left * 3 + 1, '\0');
    char* src = const_cast<char*>(text);
    char* dst = out.data();
    size_t room = out.size();
    while (left > 0 && iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) && room > 0) {
        // A stray byte: shown as "?" and the rest converted after it.
        *dst++ = '?';
        --room;
        ++src;
        --left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(out.size() - room);
    return out;
}

}  // namespace nolvexctl
