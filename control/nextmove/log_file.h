#pragma once
// The communications log of a card: the characters exchanged on the card's
// console in a readable form, "<TX>" and "<RX>" marking the direction and
// control characters written by their names.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace nextmove {

class CLogFile {
public:
    CLogFile() = default;
    virtual ~CLogFile() = default;

    // The library itself never opens the log; a program that wants one
    // names the file here (appending). False when it cannot be opened.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const;
    const std::string& FileName() const { return file_name_; }

    int32_t receive_flag = 0;
    int32_t transmit_flag = 0;

    // 1028 while the log is not open.
    uint16_t WriteText(const std::string& text, bool received, bool enable);
    void LogChar(uint8_t character, bool received, bool enable);

    // The written form of one character ("A", "[CR]", "[200]" ...).
    static std::string CharName(uint8_t character);

private:
    void WriteChar(uint8_t character, bool received, bool enable);

    std::recursive_mutex mutex_;
    std::ofstream stream_;
    std::string file_name_;
    int direction_ = 0;
};

}  // namespace nextmove
