#pragma once
// The GBK bytes of a UTF-8 text, converted independently of the build's
// message tables, to compare their rows with the texts they should hold.

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace nolvex::turning::testing {

inline std::string to_gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2 + 1, '\0');
    char* src = const_cast<char*>(utf8.data());
    size_t left = utf8.size();
    char* dst = out.data();
    size_t room = out.size();
    const size_t done = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    EXPECT_NE(done, static_cast<size_t>(-1)) << utf8;
    out.resize(out.size() - room);
    return out;
}

}  // namespace nolvex::turning::testing
