// The library as the broker and the tools reach it: by its exports, with
// its settings from the machine-wide store; and the two programs, netctl
// and pontiroctl, talking over loopback.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "Lib/Pontiro/bridge_settings.h"
#include "Lib/Pontiro/exports_binding.h"
#include "Lib/Pontiro/tests/link_fixture.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/process/process.h"
#include "platform/testing/run_command.h"

namespace pontiro::testing {
namespace {

const std::filesystem::path kBin = MIVO_BIN_DIR;

// The machine-wide store in a folder of the test's own, for this process
// and the programs it starts.
class StoreFolder {
public:
    StoreFolder() {
        // The process id gives test processes running side by side their own folders. Within one
        // process the path is the same each time, so two of these must not be alive at once: the
        // first to go would remove the folder of both.
        folder_ = std::filesystem::temp_directory_path() / ("pontiro-store-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        ::setenv("MIVO_COMMON_DATA", folder_.c_str(), 1);
    }
    ~StoreFolder() {
        ::unsetenv("MIVO_COMMON_DATA");
        std::filesystem::remove_all(folder_);
    }
    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

TEST(BridgeSettingsTest, AddressesComeFromTheStoreAndBadValuesKeepTheDefaults) {
    StoreFolder store;
    BridgeSettings defaults = load_bridge_settings();
    // 0xC0A8 is 192.168, the upper two bytes of a controller's address. A bind address of 0 means
    // any local interface.
    EXPECT_EQ(defaults.addressPrefix, 0xC0A8u);
    EXPECT_EQ(defaults.bindAddress, 0u);
    EXPECT_EQ(defaults.constants, default_shared_constants());
    // A prefix is two numbers, so three are refused; the next call fails on 300, which does not
    // fit in a byte.
    EXPECT_FALSE(save_bridge_addresses("10.1.2", ""));
    EXPECT_FALSE(save_bridge_addresses("10.1", "300.0.0.1"));
    ASSERT_TRUE(save_bridge_addresses("10.1", "127.0.0.1"));
    const BridgeSettings saved = load_bridge_settings();
    EXPECT_EQ(saved.controller_address(2, 3), platform::ipv4(10, 1, 2, 3));
    EXPECT_EQ(saved.bindAddress, platform::ipv4(127, 0, 0, 1));
}

TEST(PontiroExportsTest, TheLoadedLibraryReachesTheController) {
    StoreFolder store;
    // Stored before the library is loaded, so the loopback addresses are there whenever the
    // library reads its settings.
    ASSERT_TRUE(save_bridge_addresses("127.0", "127.0.0.1"));
    auto library = platform::DynamicLibrary::load("Pontiro.dll", kBin);
    ASSERT_TRUE(library) << library.error();
    // Looked up for presence only and never called through this type, which need not match the
    // real signatures.
    for (int i = 1; i <= 13; ++i)
        EXPECT_NE(library.find_symbol<void (*)()>("Pontiro_Proc" + std::to_string(i)), nullptr) << i;
    const PontiroExports bridge = bind_pontiro_exports(library);

    hwsim::ControllerModel model;
    std::unique_ptr<hwsim::NetController> peer;
    // The library reports the link state through the address given to open. Static storage keeps
    // that address valid even when a failed assertion leaves the test before close.
    static uint8_t connected = 0;
    bool opened = false;
    for (int b = 30; b < 90 && !opened; ++b) {
        peer = std::make_unique<hwsim::NetController>(model, hwsim::PeerOptions{platform::ipv4(127, 0, 7, b)});
        if (peer->start() != 0) continue;
        bridge.write(0, BRIDGE_SETTING_IP3, 7);
        bridge.write(0, BRIDGE_SETTING_IP4, b);
        bridge.write(0, BRIDGE_SETTING_RETRY_COUNT, 3);
        opened = bridge.open(&connected) == 0;
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(connected, 1);
    bridge.connect();
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(bridge.write(6, 1, 42), 1);
    int32_t value = 0;
    EXPECT_EQ(bridge.read(6, 1, &value), 1);
    EXPECT_EQ(value, 42);
    const uint8_t header[3] = {1, 2, 3};
    EXPECT_EQ(bridge.header(header), 1);
    std::vector<uint8_t> ring(kRingEntries * kRingEntrySize);
    int32_t consumer = 0;
    EXPECT_EQ(bridge.pack(ring.data(), 2, &consumer), 2);
    uint8_t status[kStatusSize] = {};
    bridge.exchange(status);
    EXPECT_EQ(status[57] & 1, 1);
    // The model lives in this process, so the test can see directly that the three bytes given to
    // header arrived as outputs.
    EXPECT_EQ(model.outputs(), (std::array<uint8_t, 3>{1, 2, 3}));
    uint32_t id = 0;
    EXPECT_EQ(bridge.identity(&id, nullptr, nullptr), 1);
    EXPECT_EQ(bridge.special(), 1);
    bridge.ping();
    EXPECT_EQ(connected, 1);
    bridge.close();
    peer->stop();
}

// Runs pontiroctl with fixed arguments; its exit code and its output.
std::pair<int, std::string> pontiroctl(const std::string& arguments) {
    // The arguments go to the shell unquoted, so callers quote paths and empty words themselves.
    // Error output is merged in, which lets a failed check show it.
    const auto run = platform::test::run_command(platform::test::shell_quoted((kBin / "pontiroctl").string()) + " " +
                                                 arguments + " 2>&1");
    return {run.status, run.output};
}

TEST(PontiroctlTest, ConnectsReadsWritesAndFlashesARunningNetctl) {
    StoreFolder store;
    ASSERT_EQ(pontiroctl("settings 127.0 127.0.0.1").first, 0);
    // The refused prefix must not disturb the stored one: the commands below still rely on 127.0.
    EXPECT_EQ(pontiroctl("settings 127.0.0 ''").first, 1);

    // A free address for the controller: netctl leaves at once when its ports are taken.
    platform::Process netctl;
    std::string address;
    for (int b = 40; b < 90; ++b) {
        netctl = platform::Process::start(kBin / "netctl", {"--address", "127.0.8." + std::to_string(b)});
        ASSERT_TRUE(netctl) << netctl.error();
        // An empty result means netctl is still running after 200 ms, which is taken as having got
        // its ports. Only the last two numbers are kept, such as 8.40, because pontiroctl adds the
        // stored prefix.
        if (!netctl.wait_for(std::chrono::milliseconds(200))) {
            address = "8." + std::to_string(b);
            break;
        }
    }
    ASSERT_FALSE(address.empty());
    const std::string link = "--address " + address + " --tries 3 ";

    auto [code, output] = pontiroctl(link + "connect");
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("protocol new, firmware 30100751"), std::string::npos) << output;
    EXPECT_EQ(pontiroctl(link + "write 4 9 -12").first, 0);
    std::tie(code, output) = pontiroctl(link + "read 4 9");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "-12\n");
    std::tie(code, output) = pontiroctl(link + "identity");
    EXPECT_EQ(code, 0) << output;

    std::vector<char> payload(3000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 31);
    const auto raw = store.path() / "payload.bin";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // pontiroctl reads it.
    std::ofstream(raw, std::ios::binary).write(payload.data(), static_cast<std::streamsize>(payload.size()));
    const auto image = store.path() / "image.bin";
    ASSERT_EQ(pontiroctl("pack '" + raw.string() + "' '" + image.string() + "' 0x1234").first, 0);
    std::tie(code, output) = pontiroctl(link + "flash '" + image.string() + "'");
    EXPECT_EQ(code, 0) << output;
    // The count is that of the payload before packing, not the size of the image file.
    EXPECT_NE(output.find("sent 3000 of 3000 bytes, trailing word 0x00001234"), std::string::npos) << output;

    netctl.kill(SIGTERM);
    // Waiting for the exit also makes sure that netctl has let go of its ports before the last
    // check expects silence.
    auto ended = netctl.wait_for(std::chrono::seconds(5));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->code, 0);

    // Nobody answers now.
    EXPECT_EQ(pontiroctl("--address " + address + " --tries 1 read 4 9").first, 1);
}

// A command pontiroctl does not know, or one with the wrong number of
// words, is refused before any controller is looked for.
TEST(PontiroctlTest, AnUnknownOrIncompleteCommandPrintsTheUsage) {
    StoreFolder store;
    for (const char* command : {"x y z", "read 4", "write 4 9", "connect now", "flash", "identity 1"}) {
        const auto [code, output] = pontiroctl(std::string("--tries 1 ") + command);
        // Wrong usage gives 2, apart from the 1 of a command that was understood but failed. The
        // search below matches at position 0 only, so the usage must come first in the output.
        EXPECT_EQ(code, 2) << command << ": " << output;
        EXPECT_EQ(output.rfind("usage: pontiroctl", 0), 0u) << command << ": " << output;
    }
}

}  // namespace
}  // namespace pontiro::testing
