/*
 * Runs the link: a reader thread polls the port and hands each chunk to the receiver and the log,
 * while the exported calls open, move, write to and close the port one at a time under calls_. A
 * non-null port_ means the port is open. The reader never takes calls_, so a call holding it can
 * join the reader.
 */
#include "serial/serial_app.h"

#include <system_error>
#include <vector>

#include "platform/serial/com_ports.h"

namespace koser {

CSerialApp::CSerialApp(const SettingsFolders& folders) : folders_(folders) {
    settingsPath_ = FindSettingsFile(folders_);
    if (!settingsPath_.empty())
        settings_ = LoadSettings(settingsPath_);
    else
        settingsPath_ = NewSettingsFile(folders_);
    SaveSettings(settings_, settingsPath_);
    if (settings_.protocol) log_.Open(settingsPath_.parent_path() / kLogFileName);
}

CSerialApp::~CSerialApp() {
    receiver_.Set(nullptr);
    ClosePort();
    // Comes after ClosePort, because the reader may log until it is joined.
    log_.Close();
}

int CSerialApp::InitSerialPort(SerialReceiver* receiver) {
    std::lock_guard guard(calls_);
    ApplyLineSettings();
    Register(receiver);
    return port_ ? 1 : 0;
}

void CSerialApp::ExitSerialPort() {
    std::lock_guard guard(calls_);
    // The receiver goes first: a reader waiting on it is let go before the
    // port closes, so closing from the receiver's own thread cannot hang.
    receiver_.Set(nullptr);
    ClosePort();
}

int CSerialApp::WriteSerialPort(const void* data, long count) {
    std::lock_guard guard(calls_);
    // A count of 0 passes even with null data; it still needs an open port.
    if (count < 0 || (count > 0 && data == nullptr)) return 0;
    return Send(data, static_cast<std::size_t>(count)) ? 1 : 0;
}

int CSerialApp::SerialPortSetting(int port, SerialReceiver* receiver) {
    std::lock_guard guard(calls_);
    // ChangePort may join the reader, which could be waiting inside the old receiver, so that one
    // is let go first.
    receiver_.Set(nullptr);
    const bool open = ChangePort(port);
    Register(receiver);
    return open ? 1 : 0;
}

int CSerialApp::GetDefaultSerialPortNumber() {
    std::lock_guard guard(calls_);
    // Reads the file anew, so the answer may differ from the port in use.
    return ReadPortNumber(settingsPath_);
}

void CSerialApp::Register(SerialReceiver* receiver) {
    receiver_.Set(nullptr);
    if (port_ && receiver != nullptr && receiver->IsValid()) receiver_.Set(receiver);
}

bool CSerialApp::ApplyLineSettings() {
    const bool created = !port_;
    if (created) {
        auto port = std::make_unique<platform::SerialPort>();
        // Opened through a local pointer, so port_ stays null when the open fails.
        if (!port->Open(PortDevice(settings_.portName, settingsPath_), DefaultLine())) return false;
        port_ = std::move(port);
    }
    // As the line's own driver would, a setting the line refuses keeps the
    // earlier one; the port stays open.
    port_->Configure(LineOf(settings_));
    if (created) {
        // ClosePort leaves this flag set; without the reset a new reader would end at once.
        stopReader_ = false;
        try {
            reader_ = std::thread([this] { ReaderLoop(); });
        } catch (const std::system_error&) {
            // A port without a reader would never deliver anything, so it counts as not opened.
            port_.reset();
            return false;
        }
    }
    return port_ != nullptr;
}

void CSerialApp::ClosePort() {
    if (!port_) return;
    stopReader_ = true;
    // The reader uses port_ without a lock, so it must end before the port is destroyed. It sees
    // the flag after its current poll, of kReaderPollMs, and any delivery under way.
    if (reader_.joinable()) reader_.join();
    port_.reset();
}

bool CSerialApp::ChangePort(int port) {
    const std::string name = platform::com_port_name(port);
    if (name == settings_.portName && port_) return true;
    const std::string old = settings_.portName;
    // Set before the open, because ApplyLineSettings takes the device from this name; a failure
    // puts the old name back, and nothing is saved.
    settings_.portName = name;
    ClosePort();
    if (!ApplyLineSettings()) {
        settings_.portName = old;
        return false;
    }
    SaveSettings(settings_, settingsPath_);
    return true;
}

bool CSerialApp::Send(const void* data, std::size_t count) {
    if (!port_) return false;
    // A partly written chunk counts as a failure and is not logged.
    if (port_->Write(data, count) < count) return false;
    if (settings_.protocol) log_.Sent(data, count);
    return true;
}

void CSerialApp::ReaderLoop() {
    std::vector<std::uint8_t> buffer(kChunkSize);
    while (!stopReader_) {
        const long n = port_->ReadAvailable(buffer.data(), buffer.size(), kReaderPollMs);
        if (n < 0) return;  // the line failed; the port stays open until closed
        if (n > 0) OnReceive(buffer.data(), static_cast<std::size_t>(n));
    }
}

// Exactly the bytes read reach the receiver and the log.
void CSerialApp::OnReceive(const std::uint8_t* data, std::size_t count) {
    // The receiver's answer is dropped, and the chunk is logged whether or not anyone received it.
    receiver_.Forward(kReceivedBytes, data, count);
    if (settings_.protocol) log_.Received(data, count);
}

}  // namespace koser
