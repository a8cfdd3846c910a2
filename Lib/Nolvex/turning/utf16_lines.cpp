/*
 * Reads one line of UTF-16 text from a file and turns it into GBK bytes. ReadUtf16Line gathers raw
 * byte pairs up to a line feed, then hands them to the converter, which uses iconv or, when that
 * cannot be opened, a plain ASCII filter. Either way the output is cut to fit and ends with a
 * zero.
 */
#include "Lib/Nolvex/turning/utf16_lines.h"

#include <iconv.h>

#include <cerrno>

namespace nolvex::turning {

namespace {

// Converts UTF-16 text to the multi-byte code page; characters it lacks
// become a top-bit byte, which cleaning removes like any other.
void utf16_to_multibyte(const char* in, size_t inBytes, bool bigEndian, char* out, size_t outSize) {
    iconv_t cd = iconv_open("GBK", bigEndian ? "UTF-16BE" : "UTF-16LE");
    size_t written = 0;
    // Without a converter only ASCII survives: U+0041 stays 'A', U+4E2D becomes 0xA1.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (size_t i = 0; i + 1 < inBytes && written + 1 < outSize; i += 2) {
            const unsigned high = static_cast<unsigned char>(in[bigEndian ? i : i + 1]);
            const unsigned char low = static_cast<unsigned char>(in[bigEndian ? i + 1 : i]);
            out[written++] = static_cast<char>(high == 0 && low < 0x80 ? low : 0xA1);
        }
        out[written] = 0;
        return;
    }
    char* src = const_cast<char*>(in);
    size_t left = inBytes;
    char* dst = out;
    size_t room = outSize - 1;
    while (left >= 2 && room > 0) {
        if (iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1)) break;
        // A full buffer ends the text; other errors replace one 16-bit unit and conversion resumes
        // behind it.
        if (errno == E2BIG) break;
        *dst++ = static_cast<char>(0xA1);
        --room;
        src += 2;
        left -= 2;
    }
    *dst = 0;
    iconv_close(cd);
}

}  // namespace

bool ReadUtf16Line(std::FILE* file, bool bigEndian, char* out, size_t outSize) {
    char units[511 * 2];
    size_t count = 0;
    unsigned char pair[2];
    // A single odd byte at the end of the file is dropped. A line longer than 511 units continues
    // in the next call.
    while (count < 511 && std::fread(pair, 1, 2, file) == 2) {
        units[count * 2] = static_cast<char>(pair[0]);
        units[count * 2 + 1] = static_cast<char>(pair[1]);
        ++count;
        const unsigned unit = bigEndian ? (pair[0] << 8 | pair[1]) : (pair[1] << 8 | pair[0]);
        if (unit == '\n') break;
    }
    if (count == 0) return false;
    utf16_to_multibyte(units, count * 2, bigEndian, out, outSize);
    return true;
}

}  // namespace nolvex::turning
