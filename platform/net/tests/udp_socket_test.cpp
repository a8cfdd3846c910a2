/*
 * Tests address parsing and formatting, then real UDP traffic between two sockets on the loopback
 * interface. The sockets bind to port 0 and learn their ports from local_endpoint(), so the tests
 * need no fixed port to be free.
 */
#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr uint32_t kLoopback = ipv4(127, 0, 0, 1);

TEST(Ipv4Test, ParsesOnlyDottedDecimal) {
    EXPECT_EQ(parse_ipv4("127.0.0.10"), ipv4(127, 0, 0, 10));
    for (const char* bad : {"", "127.0.0", "127.0.0.256", "1.2.3.4.5", "a.b.c.d", "1..2.3", "1.2.3.4 "})
        EXPECT_FALSE(parse_ipv4(bad)) << bad;
    int parts = 0;
    EXPECT_EQ(parse_ipv4_prefix("192.168", parts), 0xC0A8u);
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(format_endpoint({ipv4(192, 168, 0, 10), 2500}), "192.168.0.10:2500");
}

TEST(UdpSocketTest, DatagramsCarryTheirSenderOnLoopback) {
    UdpSocket first, second;
    ASSERT_EQ(first.open({kLoopback, 0}), 0);
    ASSERT_EQ(second.open({kLoopback, 0}), 0);
    const char text[] = "hello";
    ASSERT_EQ(first.send_to(text, 5, second.local_endpoint()), 0);
    ASSERT_EQ(second.wait_readable(1000), UdpSocket::Wait::Readable);
    char buffer[3];
    Ipv4Endpoint from;
    // Only three of the five bytes fit. The rest of the datagram is dropped, which is why the last
    // wait finds nothing to read.
    EXPECT_EQ(second.receive_from(buffer, sizeof buffer, from), 3);  // cut to the buffer
    EXPECT_EQ(std::memcmp(buffer, "hel", 3), 0);
    EXPECT_EQ(from, first.local_endpoint());
    EXPECT_EQ(second.wait_readable(0), UdpSocket::Wait::TimedOut);
}

TEST(UdpSocketTest, SecondBindOfAPortInUseFailsWithItsErrno) {
    UdpSocket first, second;
    ASSERT_EQ(first.open({kLoopback, 0}), 0);
    // The first socket still holds this port, so the bind fails and the second object stays
    // closed.
    EXPECT_EQ(second.open(first.local_endpoint()), EADDRINUSE);
    EXPECT_FALSE(second.is_open());
    EXPECT_EQ(second.send_to("x", 1, first.local_endpoint()), EBADF);
}

}  // namespace
}  // namespace platform
