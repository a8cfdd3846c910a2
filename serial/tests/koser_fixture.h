// A link set up in a temporary folder, with a pseudo-terminal standing for
// the serial port: the test is the far end on the master side.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"
#include "serial/koser32.h"
#include "serial/koser_testing.h"

namespace koser::test {

// The far end of a port: the slave side is the device the link opens.
class FarEnd {
public:
    FarEnd() {
        char name[256] = {};
        int slave = -1;
        ok = openpty(&master, &slave, name, nullptr, nullptr) == 0;
        if (ok) ::close(slave);  // the link opens it by name
        device = name;
    }
    ~FarEnd() {
        if (ok) ::close(master);
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    void Send(const std::string& bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the link wrote, gathered until `size` bytes came or a second passed.
    std::string Take(std::size_t size) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (got.size() < size && std::chrono::steady_clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    bool ok = false;
    int master = -1;
    std::string device;
};

// Records every call, as a window that keeps each WM_COPYDATA.
class RecordingReceiver : public SerialReceiver {
public:
    struct Call {
        unsigned long kind;
        std::string bytes;
    };
    bool IsValid() const override { return valid; }
    long Receive(unsigned long kind, const std::uint8_t* data, std::size_t count) override {
        std::lock_guard guard(lock);
        calls.push_back({kind, std::string(reinterpret_cast<const char*>(data), count)});
        arrived.notify_all();
        return 1;
    }
    // The calls once `total` bytes have come (or after two seconds).
    std::vector<Call> WaitFor(std::size_t total) {
        std::unique_lock guard(lock);
        arrived.wait_for(guard, std::chrono::seconds(2), [&] {
            std::size_t n = 0;
            for (const Call& c : calls) n += c.bytes.size();
            return n >= total;
        });
        return calls;
    }
    bool valid = true;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Call> calls;
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.program = root / "program";
        folders.current = root / "current";
        folders.config = root / "config";
        for (const auto& f : {folders.program, folders.current, folders.config}) std::filesystem::create_directories(f);
    }
    void TearDown() override { ExitSerialPort(); }

    // A settings file in `folder` naming the far end as COM<port>.
    void WriteSettings(const std::filesystem::path& folder, int port, const std::string& protocol = "NO") {
        const auto file = folder / "KOSER.INI";
        platform::write_private_profile_string("LineSetting", "Port", std::to_string(port), file);
        platform::write_private_profile_string("General", "Protocol", protocol, file);
        platform::write_private_profile_string("SerialPorts", "COM" + std::to_string(port), far.device, file);
    }
    CSerialApp& Start() { return RestartSerialApp(folders); }

    platform::test::TempFolder root;
    SettingsFolders folders;
    FarEnd far;
    // Outlive the link's close in TearDown, as a window outlives its link.
    RecordingReceiver window, other;
};

}  // namespace koser::test
