/*
 * Offers small helpers for paths, number texts, C string building and labelled fields in text
 * files, none of which keep state. The copiers that return the end give the address of the
 * terminator, so the next call can go on writing there. Each field reader consumes input from the
 * open file, so calls must follow the order of its lines.
 */
#include "control/kernel/core/support_utils.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/files/files.h"
#include "platform/process/self.h"

std::string& add_trailing_backslash(std::string& path) {
    path = platform::add_trailing_separator(std::move(path));
    return path;
}

std::string get_program_folder() { return platform::add_trailing_separator(platform::executable_folder().string()); }

bool can_open_file(const std::string& path) {
    // On some platforms a stream opens a directory without an error, so this test comes first.
    if (!platform::regular_file_exists(path)) return false;
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

int parse_fanuc_program_name(std::string_view text) {
    // "O1234" gives 1234. "O0000" gives 0, the same as a text that is no program name.
    if (text.size() != 5 || (text[0] != 'O' && text[0] != 'o')) return 0;
    if (!is_digits(text.substr(1))) return 0;
    return std::atoi(std::string(text.substr(1)).c_str());
}

bool is_digits(std::string_view text) {
    // The cast matters: isdigit is undefined for the negative values a plain char can have.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool is_unsigned_number(std::string_view text) {
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            if (++points > 1) return false;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool is_signed_number(std::string_view text) {
    // An empty text already returns true here, so text[0] below has a character to read.
    if (is_unsigned_number(text)) return true;
    if (text[0] != '-' && text[0] != '+') return false;
    return is_unsigned_number(text.substr(1));
}

std::string trim_trailing_zeros(std::string text) {
    // Without this test the zeros of a whole number would go too, and "100" would become "1".
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

char* copy_text_end(char* destination, const char* source) {
    const std::size_t length = std::strlen(source);
    std::memcpy(destination, source, length + 1);
    return destination + length;
}

char* ltoa_end(char* destination, long value) {
    const int written = std::sprintf(destination, "%ld", value);
    return destination + written;
}

// destination needs room for n + 1 characters; a null source gives an empty text.
char* copy_text_n(char* destination, const char* source, std::size_t n) {
    std::size_t i = 0;
    if (source)
        for (; i < n && source[i]; ++i) destination[i] = source[i];
    destination[i] = '\0';
    return destination;
}

std::string extract_quoted(std::string_view text) {
    const auto open = text.find('"');
    if (open == std::string_view::npos) return std::string(text);
    // Without a second quote the result is empty, whereas a text with no quote at all comes back
    // whole.
    const auto close = text.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

std::optional<std::string> read_field_text(std::FILE* file) {
    char buffer[128];
    if (!file || !std::fgets(buffer, sizeof buffer - 1, file)) return std::nullopt;
    const char* colon = std::strchr(buffer, ':');
    if (!colon) return std::nullopt;
    std::string value(colon + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

double read_field_double(std::FILE* file) {
    const auto text = read_field_text(file);
    return text ? std::atof(text->c_str()) : 0.0;
}

long read_field_long(std::FILE* file) {
    const auto text = read_field_text(file);
    // Base 0 accepts C notation, so "0x1F" gives 31; strtol skips the blanks after the colon.
    return text ? std::strtol(text->c_str(), nullptr, 0) : 0;
}

double counter_to_ms(long long counter) {
    using Period = std::chrono::steady_clock::period;
    // With a nanosecond clock, 2500000 ticks give 2.5.
    return static_cast<double>(counter) * 1000.0 * Period::num / Period::den;
}
