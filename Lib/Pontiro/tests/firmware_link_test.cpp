#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Lib/Pontiro/firmware_image.h"
#include "Lib/Pontiro/tests/link_fixture.h"

namespace pontiro::testing {
namespace {

using hwsim::Channel;

class FirmwareLinkTest : public LinkTest {
protected:
    FirmwareLinkTest() {
        folder = std::filesystem::temp_directory_path() / ("pontiro-firmware-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>((i * 13) ^ (i >> 3));
    }
    ~FirmwareLinkTest() override { std::filesystem::remove_all(folder); }

    std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::string image_file() {
        return write_file("image.bin",
                          pack_firmware_image(payload.data(), payload.size(), 0xCAFE0001, default_shared_constants()));
    }

    std::filesystem::path folder;
    std::vector<uint8_t> payload = std::vector<uint8_t>(1000);
};

TEST_F(FirmwareLinkTest, AThousandBytesGoAsTwoChunksAndSuspendTheDataExchange) {
    start();
    bridge->connect();
    uint32_t word = 0;
    ASSERT_EQ(bridge->load_image(image_file().c_str(), &word), 1000);
    EXPECT_EQ(word, 0xCAFE0001u);
    EXPECT_EQ(bridge->send_chunk(), 876);
    uint8_t status[kStatusSize];
    peer->clear_received();
    bridge->exchange(status);  // suspended while the download runs
    EXPECT_TRUE(received(Channel::Data).empty());
    EXPECT_EQ(bridge->send_chunk(), 1000);
    EXPECT_EQ(bridge->send_chunk(), 0);
    const auto chunk2 = received(Channel::Data).at(0).bytes;
    ASSERT_EQ(chunk2.size(), kFirmwarePacketSize);
    EXPECT_EQ(get16(chunk2.data()), 2);
    EXPECT_EQ(get16(chunk2.data() + 2), 124);
    EXPECT_EQ(model->firmware_image(), payload);
    bridge->connect();  // ends the download: status polls go out again
    peer->clear_received();
    bridge->exchange(status);
    EXPECT_EQ(received(Channel::Data).size(), 1u);
}

TEST_F(FirmwareLinkTest, AStaleToggleResendsTheSameChunk) {
    start();
    bridge->connect();
    ASSERT_EQ(bridge->load_image(image_file().c_str(), nullptr), 1000);
    model->refuse_packets(1);
    EXPECT_EQ(bridge->send_chunk(), 0);
    EXPECT_EQ(bridge->send_chunk(), 876);
    peer->drop_replies(Channel::Data, 1);  // accepted, but the acknowledgement is lost
    EXPECT_EQ(bridge->send_chunk(), 876);
    EXPECT_EQ(bridge->send_chunk(), 1000);
    const auto sent = received(Channel::Data);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].bytes, sent[1].bytes);
    EXPECT_EQ(sent[2].bytes, sent[3].bytes);
    EXPECT_EQ(model->firmware_image(), payload);
}

TEST_F(FirmwareLinkTest, ImageLoadResults) {
    start();
    EXPECT_EQ(bridge->load_image((folder / "missing.bin").c_str(), nullptr), 0);
    EXPECT_EQ(bridge->load_image(write_file("marker.bin", {0xAB, 0xBC, 0xCD, 0xDE}).c_str(), nullptr), -1);
    EXPECT_EQ(bridge->load_image(write_file("empty.bin", {}).c_str(), nullptr), -1);
    EXPECT_EQ(bridge->load_image(nullptr, nullptr), 0);
    EXPECT_EQ(bridge->send_chunk(), 0);  // nothing loaded
}

TEST_F(FirmwareLinkTest, IdentityIsReadAndCheckedAgainstTheIdentityWords) {
    start();
    uint32_t id = 0;
    uint16_t word2 = 0, word3 = 0;
    ASSERT_EQ(bridge->read_identity(&id, &word2, &word3), 1);
    const hwsim::ControllerConfig config;
    EXPECT_EQ(id, config.identity);
    EXPECT_EQ(word2, config.identityWord2);
    EXPECT_EQ(word3, config.identityWord3);
    const auto probe = received(Channel::Command).at(0).bytes;
    EXPECT_EQ(probe, (std::vector<uint8_t>{0, 0x78, 0x88, 0x77, 0x88, 0x77, 0x88, 0x77, 0x88, 0x77}));
    EXPECT_EQ(local(BRIDGE_SETTING_PROTOCOL_TAG), 0x424E);
}

TEST_F(FirmwareLinkTest, AnotherControllersIdentityWordsAreRefused) {
    SharedConstants other = default_shared_constants();
    other.identityWords[2] ^= 1;
    start({.bridgeConstants = other});
    uint32_t id = 0;
    EXPECT_EQ(bridge->read_identity(&id, nullptr, nullptr), 0);
    EXPECT_EQ(received(Channel::Command).size(), 4u);  // stopped at register 2
    EXPECT_EQ(bridge->error_count(), 0u);
    EXPECT_EQ(connected, 1);
}

TEST_F(FirmwareLinkTest, WithoutAControllerTheProbeAndTheSpecialCommandGiveUp) {
    start();
    EXPECT_EQ(bridge->special_command(), 1);  // guarded command taken
    peer->set_silent(true);
    connected = 1;
    const uint32_t sequence = bridge->sequence();
    EXPECT_EQ(bridge->read_identity(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(bridge->error_count(), 0u);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(bridge->special_command(), -1);
    EXPECT_EQ(bridge->sequence(), sequence);
}

}  // namespace
}  // namespace pontiro::testing
