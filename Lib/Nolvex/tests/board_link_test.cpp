// The board link against the simulated board at the far end of a
// pseudo-terminal: each exchange judges the reply to the previous request and
// sends the next; the milling PLC exchanges on every scan pass.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Lib/Nolvex/board/board_frame.h"
#include "Lib/Nolvex/board/board_link.h"
#include "Lib/Nolvex/image/plc_memory.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/tests/eventually.h"
#include "platform/testing/run_command.h"
#include "hwsim/ioboard/io_board.h"
#include "platform/dynlib/dynamic_library.h"

namespace {

using Answer = hwsim::IoBoard::Answer;
namespace board = nolvex::board;

constexpr int kPatienceMs = 20000;

using nolvex::test::eventually;

// The link calls take no handle, so the open port is state shared by the whole process. Each test
// therefore opens it in SetUp and closes it in TearDown, leaving nothing open for the next one.
class BoardLink : public ::testing::Test {
protected:
    // The board has to run first, because its device path is what gets opened. A failed assertion
    // here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        ASSERT_TRUE(board::CommOpen(sim.DevicePath(), board::kBoardBaud, 0, 8, 0));
    }
    void TearDown() override { board::CommClose(); }

    // The status starts at -1, which no case expects, so a checked 0 proves that the exchange
    // wrote it. The inputs start at zero, so a refused reply that touched them would show.
    struct Exchange {
        bool data = false;
        uint32_t inputs[2] = {0, 0};
        int status = -1;
    };
    // The result belongs to the request sent before this one. What the board answers to `outputs`
    // is seen only by the next call.
    Exchange exchange(uint64_t outputs) {
        Exchange e;
        e.data = board::Comm(outputs, e.inputs, e.status);
        return e;
    }
    // Sends a request and waits until the board has answered it and the
    // `replyBytes` of its answer wait on the line.
    void request_answered(uint64_t outputs, std::size_t replyBytes) {
        // The count is taken before sending. Read afterwards, it could already include this
        // request, and the wait would be for one more that nobody sends.
        const int before = sim.RequestsTaken();
        exchange(outputs);
        ASSERT_TRUE(sim.WaitForRequests(before + 1, kPatienceMs));
        // A request taken by the board does not mean its reply has crossed the line yet, hence the
        // second wait. With `replyBytes` at 0 it holds at once.
        ASSERT_TRUE(eventually([&] { return board::CommWaiting() >= replyBytes; }));
    }

    hwsim::IoBoard sim;
};

TEST_F(BoardLink, RequestsReachTheBoardByteForByte) {
    request_answered(0, 11);
    const auto off = sim.LastRequest();
    EXPECT_EQ(std::vector<uint8_t>(off.begin(), off.end()),
              (std::vector<uint8_t>{0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0x60}));
    // The first frame is compared with literal bytes, so the frame builder cannot vouch for
    // itself. This one sets bits 0 and 18, and the board must decode the same word from it.
    request_answered(0x0000'0000'0004'0001ULL, 11);
    const auto on = board::build_request(0x0000'0000'0004'0001ULL);
    EXPECT_EQ(sim.LastRequest(), on);
    EXPECT_EQ(sim.Outputs(), 0x0000'0000'0004'0001ULL);
}

TEST_F(BoardLink, EachReplyKindIsJudged) {
    struct Case {
        const char* what;
        Answer answer;
        // Goes to SetAnswer with the kind: the status to report for a status reply, or the number
        // of bytes to send for an odd length.
        int value;
        // How much must be waiting before the reply is judged; 14 is a full 11-byte data reply
        // with three bytes after it.
        std::size_t replyBytes;
        bool data;
        int status;
    };
    const Case cases[] = {
        {"data reply", Answer::Data, 0, 11, true, 0},
        {"status reply", Answer::Status, 7, 4, false, 7},
        {"bad CRC", Answer::BadCrc, 0, 11, false, 0},
        {"three bytes", Answer::OddLength, 3, 3, false, 0},
        {"five bytes", Answer::OddLength, 5, 5, false, 0},
        {"ten bytes", Answer::OddLength, 10, 10, false, 0},
        {"a data reply with bytes after it", Answer::Trailing, 0, 14, true, 0},
        {"silence", Answer::Silent, 0, 0, false, 0},
    };
    sim.SetInputs(0x8877'6655'4433'2211ULL);
    for (const Case& c : cases) {
        sim.SetAnswer(c.answer, c.value);
        request_answered(0, c.replyBytes);
        // The request this exchange sends goes unanswered, so whatever waits
        // afterwards could only be left over from the judged reply.
        sim.SetAnswer(Answer::Silent);
        // Taken before the exchange for the wait below. Without that wait, the next case could
        // change the answer before the board takes this request, and its reply would leak into
        // that case.
        const int answered = sim.RequestsTaken();
        const Exchange e = exchange(0);
        EXPECT_EQ(e.data, c.data) << c.what;
        EXPECT_EQ(e.status, c.status) << c.what;
        if (c.data) {
            // The 64-bit word arrives as two halves, low half first: 0x8877665544332211 gives
            // 0x44332211 and then 0x88776655.
            EXPECT_EQ(e.inputs[0], 0x44332211u) << c.what;
            EXPECT_EQ(e.inputs[1], 0x88776655u) << c.what;
        } else {
            EXPECT_EQ(e.inputs[0], 0u) << c.what << ": the inputs are left alone";
        }
        ASSERT_TRUE(sim.WaitForRequests(answered + 1, kPatienceMs));
        EXPECT_EQ(board::CommWaiting(), 0u) << c.what << ": bytes beyond the first 11 are dropped";
    }
}

TEST(BoardPort, COM3IsMappedThroughSerialPorts) {
    hwsim::IoBoard sim;
    ASSERT_TRUE(sim.Start());
    const std::string device = sim.DevicePath();
    std::string asked;
    // Records which setting is looked up and answers with the simulated board's device, so opening
    // by port name ends at the pseudo-terminal.
    const platform::SettingReader settings = [&](const std::string& section, const std::string& key,
                                                 const std::string& fallback) {
        asked = section + "/" + key + " default " + fallback;
        return device;
    };
    EXPECT_TRUE(board::CommOpen(board::kBoardPortName, board::kBoardBaud, 0, 8, 0, settings));
    // COM ports count from 1 and ttyS devices from 0, so COM3 falls back to /dev/ttyS2.
    EXPECT_EQ(asked, "SerialPorts/COM3 default /dev/ttyS2");
    EXPECT_TRUE(board::CommClose());
    EXPECT_FALSE(board::CommClose()) << "nothing left to close";
}

TEST(BoardPort, OpensRawAt57600EightNOneWithReadsThatNeverWait) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ASSERT_TRUE(board::CommOpen(name, board::kBoardBaud, 0, 8, 0));
    termios t{};
    // Terminal settings belong to the device, not to a descriptor, so the test's own slave
    // descriptor shows what CommOpen set through its own.
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B57600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
    EXPECT_FALSE(t.c_oflag & OPOST);
    // With VMIN and VTIME both 0, a read returns at once with whatever is there, even nothing.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    board::CommClose();
    ::close(master);
    ::close(slave);
}

TEST(BoardPort, WithoutAPortExchangesFailSilently) {
    EXPECT_FALSE(board::CommOpen("/nonexistent/ttyS99", board::kBoardBaud, 0, 8, 0));
    // Recognisable start values: a failed exchange must leave the inputs alone yet still set the
    // status to 0.
    uint32_t inputs[2] = {5, 6};
    int status = -1;
    EXPECT_FALSE(board::Comm(0, inputs, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(inputs[0], 5u);
}

// The milling PLC on a simulated board named as COM3.
class BoardPlc : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        settings = [this](const std::string&, const std::string&, const std::string&) { return sim.DevicePath(); };
    }
    // The scan thread writes these bytes while the test reads them, so they are read through the
    // shared-field helper.
    static uint8_t input(nolvex::PlcMemory* plc, int at) { return nolvex::load_shared(plc->data.inputs[at]); }

    hwsim::IoBoard sim;
    platform::SettingReader settings;
};

TEST_F(BoardPlc, EveryScanPassExchangesWithTheBoardWhateverTheState) {
    sim.SetInputs(0x8877'6655'4433'2211ULL);
    nolvex::PlcMemory* plc = board::open_board_plc(settings);
    ASSERT_NE(plc, nullptr);
    // No program is loaded: the board is served all the same.
    ASSERT_TRUE(eventually([&] { return input(plc, 10) == 0x11 && input(plc, 17) == 0x88; }));
    EXPECT_EQ(input(plc, 9), 0) << "only bytes 10-17 are the board's";
    EXPECT_EQ(input(plc, 18), 0);

    // Byte 10 is the board's first, so index 12 is bits 16 to 23 and 0x04 there gives 0x040000.
    // The 0xFF in outputs[16] must not reach the board; it would set bits 48 to 55.
    nolvex::store_shared(plc->data.forcedOutputs[12], 0x04);
    nolvex::store_shared(plc->data.outputs[16], 0xFF);
    ASSERT_TRUE(eventually([&] { return sim.Outputs() == 0x04'0000ULL; }));

    // A forced input is ORed onto what the board reports: 0x11 with 0x80 gives 0x91.
    nolvex::store_shared(plc->data.forcedInputs[10], 0x80);
    ASSERT_TRUE(eventually([&] { return input(plc, 10) == 0x91; }));

    // A status reply leaves the inputs as they were.
    sim.SetAnswer(Answer::Status, 3);
    // A request already being answered may still bring data: let it pass.
    ASSERT_TRUE(sim.WaitForRequests(sim.RequestsTaken() + 2, kPatienceMs));
    // The board's inputs change only once status replies are in force, so a zero in the image
    // would mean a status reply had been taken as data.
    sim.SetInputs(0);
    ASSERT_TRUE(sim.WaitForRequests(sim.RequestsTaken() + 5, kPatienceMs));
    // Byte 11 has no forced bit, so it shows the board's last data alone.
    EXPECT_EQ(input(plc, 11), 0x22);
    board::close_board_plc(plc);
}

TEST_F(BoardPlc, ASecondSessionServesTheBoardAgain) {
    nolvex::PlcMemory* first = board::open_board_plc(settings);
    ASSERT_NE(first, nullptr);
    sim.SetInputs(0x01);
    ASSERT_TRUE(eventually([&] { return input(first, 10) == 0x01; }));
    board::close_board_plc(first);

    nolvex::PlcMemory* second = board::open_board_plc(settings);
    ASSERT_NE(second, nullptr);
    // A value the first session never saw, so finding it proves a new exchange and not a leftover.
    sim.SetInputs(0x02);
    EXPECT_TRUE(eventually([&] { return input(second, 10) == 0x02; })) << "the second scan thread runs and exchanges";
    board::close_board_plc(second);
}

// nolvexctl drives the board through the milling library's exports.
TEST(NolvexctlBoard, ExchangesThroughTheMillingLibrary) {
    hwsim::IoBoard sim;
    ASSERT_TRUE(sim.Start());
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const std::string output =
        platform::test::run_command("'" + tool + "' board '" + sim.DevicePath() + "' 040001 3 2>&1").output;
    EXPECT_EQ(output.rfind("1: ", 0), 0u) << output;
    EXPECT_NE(output.find("\n3: "), std::string::npos) << output;
    // The tool can exit before the board has taken its third request, so the outputs are read only
    // after this wait.
    ASSERT_TRUE(sim.WaitForRequests(3, kPatienceMs)) << output;
    EXPECT_EQ(sim.Outputs(), 0x04'0001ULL);
}

}  // namespace
