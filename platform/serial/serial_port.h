#pragma once
// A serial port opened through termios: exclusive use, raw bytes, the line
// settings the caller names (baud, data bits, parity, stop bits, flow
// control), reads that wait at most a given time and writes that wait at
// most a fixed time for the line to take the bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class FlowControl {
    None,       // no handshake
    Hardware,   // RTS/CTS
    Software,   // XON/XOFF both ways
    Unchanged,  // RTS/CTS as the device has it; XON/XOFF off all the same, as binary frames need
};

struct SerialSettings {
    int baud = 9600;
    int dataBits = 8;   // 5..8
    char parity = 'N';  // 'N', 'E' or 'O'
    int stopBits = 1;   // 1 or 2
    FlowControl flow = FlowControl::None;
    int readTimeoutMs = 500;
    int writeTimeoutMs = 1000;  // the longest a write waits for the line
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
    // The same for reading and writing.
    bool Open(const std::string& device, const SerialSettings& settings, std::string* error = nullptr);
    // Applies other settings to the open port; false (port unchanged where the
    // system refused) with the reason.
    bool Configure(const SerialSettings& settings, std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    enum class Read { Byte, TimedOut, Failed };
    // Waits up to the read time-out for one byte.
    Read ReadByte(uint8_t& out);
    // Waits up to `waitMs` for bytes and takes what is there, at most `size`:
    // the count, 0 when nothing came, -1 when the port failed.
    long ReadAvailable(void* buffer, std::size_t size, int waitMs);
    // Writes the bytes, waiting at most the write time-out for the line to
    // take them; the count written (short on time-out or failure).
    std::size_t Write(const void* data, std::size_t size);
    // The count of received bytes waiting to be read (0 when closed).
    std::size_t BytesWaiting() const;
    // Drops what waits in both directions; false when the port refused.
    bool Purge();
    // Raises or lowers RTS (DTR is left alone); false where the device has
    // no modem lines or refused.
    bool SetRts(bool raised);

private:
    bool OpenWith(int flags, const std::string& device, const SerialSettings& settings, std::string* error);

    int fd_ = -1;
    int timeoutMs_ = 500;
    int writeTimeoutMs_ = 1000;
};

}  // namespace platform
