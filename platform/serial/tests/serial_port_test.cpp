// The serial port against a pseudo-terminal pair: the test writes on the
// master side what a device would send.
#include <gtest/gtest.h>
#include <pty.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/serial/com_ports.h"
#include "platform/serial/serial_port.h"

namespace {

// Holds both ends of a pseudo-terminal for one test. The slave stays open here beside the port's
// own descriptor, so a test can inspect or preset the line settings through it, and the terminal
// survives a Close of the port. A constructor cannot use ASSERT, hence the ok flag that each test
// checks first.
class Pty {
public:
    Pty() {
        char name[256] = {};
        ok = openpty(&master, &slave, name, nullptr, nullptr) == 0;
        path = name;
    }
    ~Pty() {
        if (ok) {
            ::close(master);
            ::close(slave);
        }
    }
    // A failed ASSERT leaves only this function; the calling test carries on.
    void Send(const std::string& bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    bool ok = false;
    int master = -1, slave = -1;
    std::string path;
};

// The short read time-out matters because some tests read until nothing more comes, and so wait it
// out once.
platform::SerialSettings quick() {
    platform::SerialSettings s;
    s.readTimeoutMs = 20;
    return s;
}

TEST(SerialPort, ReadsRawBytesAt9600EightNOne) {
    Pty pty;
    ASSERT_TRUE(pty.ok);
    platform::SerialPort port;
    std::string error;
    ASSERT_TRUE(port.OpenForReading(pty.path, quick(), &error)) << error;
    // Line settings belong to the terminal, not to a descriptor, so the slave end shows what the
    // port applied.
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_EQ(cfgetispeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(t.c_lflag & ICANON) << "bytes arrive as they come, not by lines";

    // The length is given because the text holds a null byte; without it the string would end
    // after two characters.
    pty.Send(std::string("\"A\0\r\n", 5));
    std::string got;
    uint8_t b = 0;
    while (port.ReadByte(b) == platform::SerialPort::Read::Byte) got += static_cast<char>(b);
    EXPECT_EQ(got, std::string("\"A\0\r\n", 5)) << "null bytes and line ends are kept";
}

TEST(SerialPort, AReadWithNothingWaitingTimesOut) {
    Pty pty;
    ASSERT_TRUE(pty.ok);
    platform::SerialPort port;
    ASSERT_TRUE(port.OpenForReading(pty.path, quick()));
    uint8_t b = 0;
    // The master end is still open, so poll runs out after 20 ms instead of reporting a hang-up,
    // which would give Failed.
    EXPECT_EQ(port.ReadByte(b), platform::SerialPort::Read::TimedOut);
}

TEST(SerialPort, MissingDevicesAndPlainFilesAreRefused) {
    platform::SerialPort port;
    std::string error;
    EXPECT_FALSE(port.OpenForReading("/nonexistent/ttyS99", quick(), &error));
    EXPECT_NE(error.find("/nonexistent/ttyS99"), std::string::npos);
    // This one does open and gets past the lock; the isatty check turns it away.
    EXPECT_FALSE(port.OpenForReading("/dev/null", quick(), &error));
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPort, ASecondOpenOfTheSameDeviceIsRefused) {
    Pty pty;
    ASSERT_TRUE(pty.ok);
    platform::SerialPort first, second;
    ASSERT_TRUE(first.OpenForReading(pty.path, quick()));
    // The refusal comes from open itself through TIOCEXCL or, for a privileged process that may
    // pass that, from flock, which conflicts between two separate opens even within one process.
    EXPECT_FALSE(second.OpenForReading(pty.path, quick()));
    // pty.slave keeps the terminal alive, so the exclusive mark would outlast this close if Close
    // did not clear it, and the next open could fail.
    first.Close();
    EXPECT_TRUE(second.OpenForReading(pty.path, quick()));
}

// Reads on the master side what the port wrote, waiting generously.
std::string drain(int master, std::size_t want) {
    std::string got;
    char buffer[64];
    while (got.size() < want) {
        pollfd p{master, POLLIN, 0};
        // The limit of 10 s holds for each wait, not for the whole call. A time-out returns what
        // came so far, and the caller's comparison shows the shortfall.
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(SerialPort, WritesCountsWaitingBytesAndPurges) {
    Pty pty;
    ASSERT_TRUE(pty.ok);
    platform::SerialPort port;
    platform::SerialSettings line = quick();
    line.baud = 57600;
    ASSERT_TRUE(port.Open(pty.path, line));
    EXPECT_EQ(port.Write("\x01\x00\x07\x60", 4), 4u);
    EXPECT_EQ(drain(pty.master, 4), std::string("\x01\x00\x07\x60", 4)) << "bytes leave untranslated";

    pty.Send("abc");
    uint8_t first = 0;
    ASSERT_EQ(port.ReadByte(first), platform::SerialPort::Read::Byte);
    // ReadByte took the "a"; the other two bytes may arrive a little later, so this polls for up
    // to about 10 s before the exact count is checked.
    for (int tries = 0; tries < 10000 && port.BytesWaiting() < 2; ++tries) usleep(1000);
    EXPECT_EQ(port.BytesWaiting(), 2u);
    EXPECT_TRUE(port.Purge());
    EXPECT_EQ(port.BytesWaiting(), 0u);
    port.SetRts(true);  // a pseudo-terminal has no modem lines: only that it is harmless
    EXPECT_TRUE(port.IsOpen());
}

TEST(SerialPort, HardwareHandshakeCanBeLeftAsTheDeviceHasIt) {
    Pty pty;
    ASSERT_TRUE(pty.ok);
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    // Set before Open, since the port starts from the settings it finds: CRTSCTS can only survive
    // if it is left untouched, and the XON/XOFF bits only go if they are cleared.
    t.c_iflag |= IXON | IXOFF | IXANY;
    t.c_cflag |= CRTSCTS;
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &t), 0);
    platform::SerialSettings line = quick();
    line.flow = platform::FlowControl::Unchanged;
    platform::SerialPort port;
    ASSERT_TRUE(port.Open(pty.path, line));
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY)) << "XON/XOFF would eat bytes of binary frames";
    EXPECT_FALSE(t.c_lflag & ICANON) << "raw all the same";

    line.flow = platform::FlowControl::None;
    ASSERT_TRUE(port.Configure(line));
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_FALSE(t.c_iflag & IXON);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
}

// A real serial driver hands out a port with the kernel's default line
// settings (XON/XOFF on, CR mapped to LF); a pseudo-terminal opened without
// settings starts the same way. Every byte value must pass both ways.
TEST(SerialPort, EveryByteValuePassesOnAPortLeftAtTheKernelDefaults) {
    // Besides 0x11 and 0x13, this holds bytes a terminal by default treats as interrupt, suspend
    // and erase (0x03, 0x1a, 0x7f). 0x91 and 0x93 would become 0x11 and 0x13 if the top bit were
    // stripped.
    const std::string replies("\x11\x13\x00\r\n\x03\x1a\x7f\x80\x91\x93\xff\x13", 13);
    const std::string request("\x55\x11\x13\r\x00\xff", 6);
    // Software is left out because there 0x11 and 0x13 are meant to be taken as flow control.
    const platform::FlowControl flows[] = {platform::FlowControl::None, platform::FlowControl::Unchanged,
                                           platform::FlowControl::Hardware};
    for (const platform::FlowControl flow : flows) {
        SCOPED_TRACE(static_cast<int>(flow));
        // A new pair for each round: Open changes the terminal's settings, so a reused one would
        // fail the IXON check below.
        Pty pty;
        ASSERT_TRUE(pty.ok);
        termios t{};
        ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
        ASSERT_TRUE(t.c_iflag & IXON) << "the pseudo-terminal no longer starts as a serial driver does";
        platform::SerialSettings line = quick();
        line.baud = 57600;
        line.flow = flow;
        platform::SerialPort port;
        ASSERT_TRUE(port.Open(pty.path, line));

        pty.Send(replies);
        std::string got;
        uint8_t b = 0;
        // Stops at the full count without waiting for a time-out; a swallowed byte ends the loop
        // through the time-out instead.
        while (got.size() < replies.size() && port.ReadByte(b) == platform::SerialPort::Read::Byte)
            got += static_cast<char>(b);
        EXPECT_EQ(got, replies) << "no byte is taken as XON/XOFF or translated";

        // The 0x13 that came in last must not have stopped what goes out.
        EXPECT_EQ(port.Write(request.data(), request.size()), request.size());
        EXPECT_EQ(drain(pty.master, request.size()), request);
    }
}

TEST(SerialPort, SoftwareFlowControlIsThereWhenAskedFor) {
    Pty pty;
    ASSERT_TRUE(pty.ok);
    platform::SerialSettings line = quick();
    line.flow = platform::FlowControl::Software;
    platform::SerialPort port;
    ASSERT_TRUE(port.Open(pty.path, line));
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    // IXANY is in the mask so that the comparison also proves it is off.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
}

TEST(ComPorts, PortNamesWithOrWithoutColon) {
    struct Case {
        const char* name;
        int number;
    };
    // "COM:" is too short once the colon is dropped, "COM3x" fails at the digit check, and
    // "/dev/ttyS2" is too long.
    const Case cases[] = {{"COM3:", 3}, {"com3", 3},       {"COM12", 12}, {"COM:", 0},
                          {"COM3x", 0}, {"/dev/ttyS2", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(platform::com_port_number(c.name), c.number) << c.name;
    // The {} is an empty reader, so the default applies: port 3 gives ttyS2.
    EXPECT_EQ(platform::com_port_device(3, {}), "/dev/ttyS2");
}

}  // namespace
