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
    std::string image_file() { return image_file_of("image.bin", payload); }
    std::string image_file_of(const std::string& name, const std::vector<uint8_t>& bytes) {
        return write_file(name,
                          pack_firmware_image(bytes.data(), bytes.size(), 0xCAFE0001, default_shared_constants()));
    }
    // Calls Proc10 until it reports `length` or gives up; the last report.
    int32_t send_until(int32_t length, int calls) {
        int32_t sent = 0;
        for (int i = 0; i < calls && sent != length; ++i) sent = bridge->send_chunk();
        return sent;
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

// A first chunk the controller did not take is resent from the start of the
// chain, not from where an earlier download ended.
TEST_F(FirmwareLinkTest, ALostFirstChunkOfASecondDownloadIsResentFromTheChainStart) {
    struct Case {
        const char* how;
        bool refused;  // else taken, but the acknowledgement is lost
    };
    const Case cases[] = {{"refused", true}, {"acknowledgement lost", false}};
    std::vector<uint8_t> second(1000);
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(i * 11 + 3);
    start();
    bridge->connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_EQ(bridge->load_image(image_file().c_str(), nullptr), 1000);
        ASSERT_EQ(send_until(1000, 2), 1000);
        ASSERT_EQ(model->firmware_image(), payload);

        ASSERT_EQ(bridge->load_image(image_file_of("second.bin", second).c_str(), nullptr), 1000);
        peer->clear_received();
        if (c.refused)
            model->refuse_packets(1);
        else
            peer->drop_replies(Channel::Data, 1);
        EXPECT_EQ(bridge->send_chunk(), 0);
        EXPECT_EQ(send_until(1000, 4), 1000);
        const auto sent = received(Channel::Data);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0].bytes, sent[1].bytes) << "the resend is the same packet";
        EXPECT_EQ(model->firmware_image(), second);
    }
}

// A connect while an image goes out ends the download: nothing more of it is
// sent, so the controller never holds the tail of an image as if it were
// whole, and the status polls go out again. The tool loads the image again.
TEST_F(FirmwareLinkTest, AConnectInTheMiddleOfADownloadEndsIt) {
    std::vector<uint8_t> image(2000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::string file = image_file_of("long.bin", image);
    start();
    bridge->connect();
    ASSERT_EQ(bridge->load_image(file.c_str(), nullptr), 2000);
    // Two chunks in: had only the first been taken, the controller would take
    // the same first chunk sent again after the reload for a resend of it.
    ASSERT_EQ(bridge->send_chunk(), 876);
    ASSERT_EQ(bridge->send_chunk(), 1752);
    bridge->connect();

    peer->clear_received();
    EXPECT_EQ(bridge->send_chunk(), 0) << "no download";
    EXPECT_EQ(bridge->send_chunk(), 0);
    EXPECT_TRUE(received(Channel::Data).empty()) << "no chunk went out";
    uint8_t status[kStatusSize];
    bridge->exchange(status);
    EXPECT_EQ(received(Channel::Data).size(), 1u) << "status polls resume";

    ASSERT_EQ(bridge->load_image(file.c_str(), nullptr), 2000);
    EXPECT_EQ(send_until(2000, 3), 2000);
    EXPECT_EQ(model->firmware_image(), image);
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
