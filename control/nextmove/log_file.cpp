/*
 * Turns console characters into readable text in an appended file, starting a new line with <TX>
 * or <RX> when the direction changes. LogChar takes one character and WriteText a whole string;
 * both hold the mutex while WriteChar does the writing, so a string is not mixed with characters
 * from other threads. The last direction is kept between calls, and an empty file name stands for
 * a closed log.
 */
#include "control/nextmove/log_file.h"

#include "control/nextmove/status.h"

namespace nextmove {

namespace {

// Indexed by character code; entry 0 is not used, since CharName writes 0 as "[0]".
const char* const kControlNames[32] = {nullptr, "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                       "VT",    "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                       "SYN",   "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

bool CLogFile::Open(const std::filesystem::path& path) {
    std::lock_guard guard(mutex_);
    stream_.close();
    stream_.open(path, std::ios::app);
    file_name_ = stream_ ? path.string() : std::string();
    return stream_.is_open();
}

bool CLogFile::IsOpen() const { return !file_name_.empty(); }

std::string CLogFile::CharName(uint8_t c) {
    if (c == 127) return "[DEL]";
    if (c >= 1 && c < 32) return std::string("[") + kControlNames[c] + "]";
    if (c >= 32 && c < 127) return std::string(1, static_cast<char>(c));
    return "[" + std::to_string(c) + "]";
}

void CLogFile::WriteChar(uint8_t c, bool received, bool enable) {
    // Disabling suppresses only the marker, not the character, and sets the direction back to
    // receiving, so the next enabled transmit character gets a fresh <TX>.
    if (!enable) {
        direction_ = 0;
    } else if (received && direction_ == 1) {
        direction_ = 0;
        stream_ << "\n<RX>";
    } else if (!received && direction_ == 0) {
        direction_ = 1;
        stream_ << "\n<TX>";
    }
    stream_ << CharName(c);
    if (c == 10) stream_ << "\n";
    stream_.flush();
}

void CLogFile::LogChar(uint8_t c, bool received, bool enable) {
    std::lock_guard guard(mutex_);
    WriteChar(c, received, enable);  // a closed stream takes nothing
}

uint16_t CLogFile::WriteText(const std::string& text, bool received, bool enable) {
    std::lock_guard guard(mutex_);
    if (!IsOpen()) return kFileFailed;
    stream_ << "\n";
    for (unsigned char c : text) WriteChar(c, received, enable);
    return kOk;
}

}  // namespace nextmove
