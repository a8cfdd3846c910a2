#pragma once
// A serial port opened through termios: exclusive use, raw bytes, the line
// settings the caller names, and reads that wait at most a fixed time for
// the next byte.

#include <cstdint>
#include <string>

namespace platform {

struct SerialSettings {
    int baud = 9600;
    int dataBits = 8;     // 5..8
    char parity = 'N';    // 'N', 'E' or 'O'
    int stopBits = 1;     // 1 or 2
    int readTimeoutMs = 500;
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing device for reading only, for this process alone, with
    // the settings applied; false (closed, with the reason) on any failure.
    bool OpenForReading(const std::string& device, const SerialSettings& settings, std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    enum class Read { Byte, TimedOut, Failed };
    // Waits up to the read time-out for one byte.
    Read ReadByte(uint8_t& out);

private:
    int fd_ = -1;
    int timeoutMs_ = 500;
};

}  // namespace platform
