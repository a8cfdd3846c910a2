#include "control/editor/nc_binary_check.h"

#include <fstream>

#include "control/services/common/message_box.h"
#include "control/editor/nc_messages.h"

namespace {

// Enough of a file to judge it; the rest of a large program is not read.
constexpr std::size_t kSampleBytes = 64 * 1024;
// Control characters are rare in text: a tenth of them is no text.
constexpr std::size_t kControlShare = 10;
// Bytes outside text (controls and broken UTF-8) beyond a third: no text.
constexpr std::size_t kNonTextShare = 3;

constexpr const char* kLooksBinary =
    "The file %s does not look like an NC program: it holds binary data, which the editor shows as control "
    "characters. Do you want to open it anyway?";

bool is_text_control(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Length of a well-formed UTF-8 sequence starting at `i`, 0 when there is none.
std::size_t utf8_length(std::string_view bytes, std::size_t i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (n == 0 || i + n > bytes.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

bool bytes_look_binary(std::string_view bytes) {
    std::size_t controls = 0, nonText = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return true;
        if ((c < 0x20 && !is_text_control(c)) || c == 0x7F) {
            ++controls;
            ++nonText;
        } else if (c >= 0x80) {
            const std::size_t n = utf8_length(bytes, i);
            if (n == 0)
                ++nonText;
            else
                i += n - 1;
        }
    }
    return controls * kControlShare > bytes.size() || nonText * kNonTextShare > bytes.size();
}

bool file_looks_binary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;  // the open itself reports an unreadable file
    std::string sample(kSampleBytes, '\0');
    in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    sample.resize(static_cast<std::size_t>(in.gcount()));
    return bytes_look_binary(sample);
}

bool confirm_open_if_binary(const std::string& path) {
    if (!file_looks_binary(path)) return true;
    return nc_message_with(kLooksBinary, path, shell::MB_YESNO | shell::MB_ICONWARNING | shell::MB_DEFBUTTON2) ==
           shell::IDYES;
}
