/*
 * Turns setting texts into typed values. Each reader fetches its text from the shared settings
 * service, in whatever section is current, and the list readers pass it to one scanning template
 * that fills an array and reports how many numbers it found. Outputs get zeros or defaults for
 * what the text does not give, so a short text still leaves them defined. One writer does the
 * reverse for the axes' doubles. The toolbar reader also needs an image loader installed
 * beforehand, which is kept behind its own mutex.
 */
#include "control/kernel/core/setting_readers.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "control/kernel/core/bitset512.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "platform/profile/text_convert.h"

namespace {

// Reads up to n numbers separated by blanks with strtol (base) or strtod.
template <typename T, typename Parse>
int scan_numbers(const std::string& text, T* out, int n, Parse parse) {
    const char* p = text.c_str();
    int count = 0;
    while (count < n) {
        char* end = nullptr;
        const T value = parse(p, &end);
        // A parser that consumed nothing leaves end at p, both at the end of the text and at a
        // word that is no number. Without this test the loop would store zeros from the same place
        // until n. "1 2 x 4" gives 2 numbers.
        if (end == p) break;
        out[count++] = value;
        p = end;
    }
    return count;
}

long parse_decimal(const char* p, char** end) { return std::strtol(p, end, 10); }
// Base 0 follows the C prefixes: "0x10" is 16 and "010" is 8, where parse_decimal gives 0
// (stopping at the x) and 10.
long parse_c_long(const char* p, char** end) { return std::strtol(p, end, 0); }
// strtod's reading of one number, always with '.' as the decimal point
// (strtod itself follows the locale, which a Qt program may change).
double parse_double(const char* p, char** end) {
    const char* q = p;
    while (std::isspace(static_cast<unsigned char>(*q))) ++q;
    // from_chars takes neither leading blanks nor a plus sign, though strtod does, so both are
    // stepped over first.
    if (*q == '+') ++q;
    double value = 0;
    const auto result = std::from_chars(q, q + std::strlen(q), value);
    // An out-of-range number such as "1e999" is an error here too. Setting end back to p makes
    // scan_numbers stop.
    if (result.ec != std::errc()) {
        *end = const_cast<char*>(p);
        return 0;
    }
    *end = const_cast<char*>(result.ptr);
    return value;
}

std::mutex& loader_mutex() {
    static std::mutex m;
    return m;
}

ToolbarImageLoader& toolbar_loader() {
    static ToolbarImageLoader loader;
    return loader;
}

}  // namespace

std::string ctl_read_setting_text(const char* name, std::size_t maxLength, const char* defaultText) {
    std::string text = app_settings().GetSettingString(name, defaultText ? defaultText : "");
    if (maxLength && text.size() > maxLength) text.resize(maxLength);
    return text;
}

int ctl_read_setting_bytes(const char* name, uint8_t* out, int n, const char* defaultText) {
    long values[64] = {};
    const int wanted = n < 64 ? n : 64;
    const int given = scan_numbers(app_settings().GetSettingString(name, defaultText), values, wanted, parse_decimal);
    // The scan buffer holds 64 numbers, so bytes from index 64 on become 0. The cast keeps the low
    // eight bits: 256 is stored as 0 and -1 as 255.
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i < wanted ? values[i] : 0);
    return given;
}

void ctl_read_setting_doubles(const char* name, int n, double* out, const char* defaultText) {
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    scan_numbers(app_settings().GetSettingString(name, defaultText), out, n, parse_double);
}

char ctl_read_setting_char(const char* name, char defaultValue) {
    const std::string text = app_settings().GetSettingString(name, "");
    return text.empty() ? defaultValue : text[0];
}

void ctl_read_setting_vec4(const char* name, const ControlContext*, double out[4], const char* defaultText) {
    ctl_read_setting_doubles(name, 4, out, defaultText);
}

void ctl_read_setting_bools4(const char* name, const ControlContext*, uint8_t out[4], bool defaultFlag) {
    for (int i = 0; i < 4; ++i) out[i] = defaultFlag ? 1 : 0;
    long values[4];
    const int count = scan_numbers(app_settings().GetSettingString(name, ""), values, 4, parse_c_long);
    // Only the first count elements of values were written, so the loop must not go further. With
    // a true default, "0 5" gives 0, 1, 1, 1.
    for (int i = 0; i < count; ++i) out[i] = values[i] != 0 ? 1 : 0;
}

void ctl_read_setting_ints4(const char* name, const ControlContext*, int out[4], int defaultValue) {
    for (int i = 0; i < 4; ++i) out[i] = defaultValue;
    long values[4];
    const int count = scan_numbers(app_settings().GetSettingString(name, ""), values, 4, parse_c_long);
    for (int i = 0; i < count; ++i) out[i] = static_cast<int>(values[i]);
}

void ctl_write_setting_doubles(const char* name, const ControlContext* ctx, const double* values) {
    std::string text;
    // values must hold at least axisCount elements; a count of 0 writes an empty text.
    for (int i = 0; i < ctx->axisCount; ++i) {
        if (i) text += ' ';
        text += platform::format_g(values[i]);
    }
    app_settings().WriteSettingString(name, text.c_str());
}

void ctl_read_valid_set(const char* name, BitSet512& set) {
    for (int n = 0; n < 50; ++n) {
        const std::string key = name + std::to_string(n);
        long values[512];
        const int count = scan_numbers(app_settings().GetSettingString(key.c_str(), ""), values, 512, parse_c_long);
        // Bits are only set here, so the numbers of all fifty keys add up with what the set held
        // before. A number outside 0..511 is passed over without ending the list.
        for (int i = 0; i < count; ++i)
            if (values[i] >= 0 && values[i] < 512) set.Set(static_cast<int>(values[i]), true);
    }
}

void ctl_set_toolbar_image_loader(ToolbarImageLoader loader) {
    std::lock_guard lock(loader_mutex());
    toolbar_loader() = std::move(loader);
}

int ctl_read_toolbar_button(const char* key, int defaultValue, bool isInput) {
    const std::string text = app_settings().GetSettingString(key, "");
    if (text.empty()) return defaultValue;
    const auto at = text.find('@');
    if (at == std::string::npos) {
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        return end == text.c_str() ? defaultValue : static_cast<int>(number);
    }
    const auto offset = platform::scan_long(text.substr(at + 1));
    ToolbarImageLoader loader;
    {
        // The loader is copied under the lock and called after its release, so a slow loader does
        // not block the setter, and one that installs another loader does not deadlock.
        std::lock_guard lock(loader_mutex());
        loader = toolbar_loader();
    }
    if (!offset || !loader) return defaultValue;
    const int first = loader(text.substr(0, at), isInput);
    if (first < 0) return defaultValue;
    // With "tools.bmp@2" and a first index of 14 the button is 16.
    return first + static_cast<int>(*offset);
}
