#pragma once
// The serial link: its settings, the open port with its reader thread, the
// registered receiver and the protocol log. One lives in the library; the
// exports (koser32.h) call it from any thread, one at a time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/serial/serial_port.h"
#include "serial/line_settings.h"
#include "serial/protocol_log.h"
#include "serial/receiver_slot.h"

namespace koser {

class CSerialApp {
public:
    // Start-up: loads the settings (defaults when no file is found), saves
    // them back so the file holds every key, opens the log when asked for.
    explicit CSerialApp(const SettingsFolders& folders);
    // Shut-down: closes the port and the log.
    ~CSerialApp();
    CSerialApp(const CSerialApp&) = delete;
    CSerialApp& operator=(const CSerialApp&) = delete;

    int InitSerialPort(SerialReceiver* receiver);
    void ExitSerialPort();
    int WriteSerialPort(const void* data, long count);
    int SerialPortSetting(int port, SerialReceiver* receiver);
    int GetDefaultSerialPortNumber();

    const std::filesystem::path& SettingsPath() const { return settingsPath_; }
    const LineSettings& Settings() const { return settings_; }
    bool PortOpen() const { return port_ != nullptr; }
    bool LogOpen() const { return log_.IsOpen(); }

    static constexpr std::size_t kChunkSize = 4096;
    static constexpr int kReaderPollMs = 50;

private:
    bool ApplyLineSettings();
    void ClosePort();
    bool ChangePort(int port);
    bool Send(const void* data, std::size_t count);
    void Register(SerialReceiver* receiver);
    void ReaderLoop();
    void OnReceive(const std::uint8_t* data, std::size_t count);

    std::mutex calls_;  // one export at a time
    SettingsFolders folders_;
    std::filesystem::path settingsPath_;
    LineSettings settings_;
    std::unique_ptr<platform::SerialPort> port_;
    std::thread reader_;
    std::atomic<bool> stopReader_{false};
    ProtocolLog log_;
    ReceiverSlot receiver_;
};

}  // namespace koser
