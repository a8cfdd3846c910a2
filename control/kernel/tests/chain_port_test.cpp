// The program-chaining port over a pseudo-terminal pair: the test is the
// device at the far end.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "control/kernel/run/chain_port.h"
#include "control/kernel/core/control_flags.h"

namespace {

// A pseudo-terminal pair. The port under test opens the slave by its path, and the test reads or
// writes the master as the far device. Both ends are closed with the object.
struct Pty {
    Pty() {
        char name[256] = {};
        ok = openpty(&master, &slave, name, nullptr, nullptr) == 0;
        path = name;
    }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
    bool ok = false;
    int master = -1, slave = -1;
    std::string path;
};

class ChainPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(one.ok && two.ok);
        // Ports without a device give an empty path, which is how the tests get a port that cannot
        // be opened.
        chain_port_set_devices([this](int port) { return port == 1 ? one.path : port == 2 ? two.path : ""; });
        // Several tests read until nothing comes, and each such read lasts the whole wait, so it
        // is kept short.
        chain_port_set_read_timeout(20);
    }
    void TearDown() override {
        chain_port_close();
        // The function set above refers to this fixture and must not outlive it; null brings back
        // the default device names.
        chain_port_set_devices(nullptr);
        chain_port_set_read_timeout(0);
    }
    Pty one, two;
};

TEST_F(ChainPortTest, BytesFromTheFarEndArriveOneByOne) {
    ASSERT_EQ(chain_port_open(1, 520, 260), 1) << chain_port_last_error();
    const std::string name = "\"PART7.NC\"";
    ASSERT_EQ(::write(one.master, name.data(), name.size()), ssize_t(name.size()));
    std::string got;
    uint8_t b = 0;
    while (chain_port_read_byte(&b)) got += static_cast<char>(b);
    EXPECT_EQ(got, name);
    EXPECT_EQ(chain_port_read_byte(&b), 0) << "nothing more within the wait";
    EXPECT_EQ(chain_port_close(), 1);
    EXPECT_EQ(chain_port_close(), 1) << "closing a closed port is fine";
}

TEST_F(ChainPortTest, OpeningAnotherPortClosesTheFirst) {
    ASSERT_EQ(chain_port_open(1, 520, 260), 1);
    ASSERT_EQ(chain_port_open(2, 520, 260), 1);
    ASSERT_EQ(::write(one.master, "x", 1), 1);
    ASSERT_EQ(::write(two.master, "y", 1), 1);
    uint8_t b = 0;
    ASSERT_EQ(chain_port_read_byte(&b), 1);
    EXPECT_EQ(b, 'y');
    // The x written to the first port never turns up, as reads now come from the second.
    EXPECT_EQ(chain_port_read_byte(&b), 0);
}

TEST_F(ChainPortTest, FailuresLeaveThePortClosedAndGiveTheChainStopCodes) {
    EXPECT_EQ(chain_port_open(3, 520, 260), 0) << "COM3 has no device here";
    EXPECT_FALSE(chain_port_is_open());
    // Port 5 is refused for its number, while port 3 is accepted as a number and fails when it is
    // opened.
    EXPECT_EQ(chain_port_open_for_chain(5), STOP_COM_PORT_INVALID);
    EXPECT_EQ(chain_port_open_for_chain(3), STOP_COM_PORT_OPEN);
    // Here 0 means success, whereas chain_port_open gives 1.
    EXPECT_EQ(chain_port_open_for_chain(1), 0);
    uint8_t b = 0;
    chain_port_close();
    EXPECT_EQ(chain_port_read_byte(&b), 0) << "a closed port reads nothing";
}

TEST(ChainPortDevices, ComPortsMapToSerialDevicesByDefault) {
    chain_port_set_devices(nullptr);
    // COM ports count from 1 and the serial devices from 0.
    EXPECT_EQ(chain_port_device(1), "/dev/ttyS0");
    EXPECT_EQ(chain_port_device(4), "/dev/ttyS3");
}

}  // namespace
