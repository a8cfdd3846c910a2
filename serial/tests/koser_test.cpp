// The serial link through its exports, with a pseudo-terminal as the port.
#include <termios.h>

#include <chrono>
#include <cstdio>
#include <regex>

#include "serial/protocol_log.h"
#include "serial/tests/koser_fixture.h"

namespace koser::test {
namespace {

using platform::test::read_bytes;

// The fallback in these reads is "?", so a key that loading failed to write shows up as a mismatch
// instead of passing as a default.
TEST_F(LinkTest, WithoutSettingsFileLoadingWritesTheDefaultsInTheProgramFolder) {
    CSerialApp& app = Start();
    EXPECT_EQ(app.SettingsPath(), folders.program / "KOSER.INI");
    const auto file = folders.program / "KOSER.INI";
    const std::vector<std::pair<std::string, std::string>> expected = {{"Port", "1"},      {"BaudRate", "9600"},
                                                                       {"DataBits", "8"},  {"StopBits", "1"},
                                                                       {"Parity", "None"}, {"FlowControl", "Software"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(platform::get_private_profile_string("LineSetting", key, "?", file), value) << key;
    EXPECT_EQ(platform::get_private_profile_string("General", "Protocol", "?", file), "NO");
    // The stored "1" also comes back through the export as a number, which ties the file's text to
    // what a caller sees.
    EXPECT_EQ(GetDefaultSerialPortNumber(), 1);
}

// The program folder is pointed at a directory that is never created, so writing there fails and
// the config folder takes the new file.
TEST_F(LinkTest, ProgramFolderThatCannotBeWrittenSendsTheNewFileToTheConfigFolder) {
    folders.program = root / "missing";
    EXPECT_EQ(Start().SettingsPath(), folders.config / "KOSER.INI");
    EXPECT_TRUE(std::filesystem::exists(folders.config / "KOSER.INI"));
}

TEST_F(LinkTest, SettingsAreFoundInOrderAndWithoutCase) {
    // Only the config folder has a file at this point, so its port 3 is what the first start must
    // find.
    platform::write_private_profile_string("LineSetting", "Port", "3", folders.config / "KOSER.INI");
    EXPECT_EQ(Start().Settings().portName, "COM3");
    // The second file differs in folder, port and letter case. It must win over the config
    // folder's file, which still exists and still says 3.
    platform::write_private_profile_string("LineSetting", "Port", "2", folders.current / "koser.ini");
    // Starting again is needed for the new file to be found, because the earlier start had settled
    // on the config folder.
    CSerialApp& app = Start();
    EXPECT_EQ(app.SettingsPath(), folders.current / "koser.ini");
    EXPECT_EQ(app.Settings().portName, "COM2");
}

// Two kinds of bad port are told apart here: 7 is out of range and is replaced by COM1, while 0 is
// in range, keeps its name COM0 and fails only when the port is opened.
TEST_F(LinkTest, PortOutsideZeroToFourReadsAsComOneAndComZeroCannotOpen) {
    platform::write_private_profile_string("LineSetting", "Port", "7", folders.program / "KOSER.INI");
    EXPECT_EQ(Start().Settings().portName, "COM1");
    EXPECT_EQ(GetDefaultSerialPortNumber(), 1) << "the file was saved back with COM1";
    WriteSettings(folders.program, 0);
    EXPECT_EQ(Start().Settings().portName, "COM0");
    EXPECT_EQ(InitSerialPort(&window), 0) << "COM0 names no device, whatever [SerialPorts] says";
}

TEST_F(LinkTest, OpensTheLineAsTheFileSays) {
    struct Case {
        const char *baud, *bits, *stop, *parity, *flow;
        speed_t speed;
        tcflag_t cflags, iflags;
    };
    // The expected flags follow from the texts: two stop bits give CSTOPB, odd parity gives PARODD
    // and hardware flow control gives CRTSCTS. Even parity leaves PARODD clear, so the second case
    // expects CSTOPB alone. Software flow control shows in the input flags as IXON and IXOFF.
    const Case cases[] = {
        {"9600", "8", "1", "None", "Software", B9600, 0, IXON | IXOFF},
        {"19200", "7", "2", "Even", "None", B19200, CSTOPB, 0},
        {"4800", "8", "1", "Odd", "Hardware", B4800, PARODD | CRTSCTS, 0},
    };
    for (const Case& c : cases) {
        WriteSettings(folders.program, 1);
        const auto file = folders.program / "KOSER.INI";
        platform::write_private_profile_string("LineSetting", "BaudRate", c.baud, file);
        platform::write_private_profile_string("LineSetting", "DataBits", c.bits, file);
        platform::write_private_profile_string("LineSetting", "StopBits", c.stop, file);
        platform::write_private_profile_string("LineSetting", "Parity", c.parity, file);
        platform::write_private_profile_string("LineSetting", "FlowControl", c.flow, file);
        // The keys must all be in the file before this call, since the link takes its line
        // settings from what is loaded here.
        Start();
        ASSERT_EQ(InitSerialPort(&window), 1) << c.baud;
        termios t{};
        // Both ends of a pseudo-terminal share one set of line settings, so the far end can read
        // what the link applied to its own end.
        ASSERT_EQ(tcgetattr(far.master, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.baud;
        // A pseudo-terminal keeps no character size and no parity enable.
        EXPECT_EQ(t.c_cflag & (CSTOPB | PARODD | CRTSCTS), c.cflags) << c.baud;
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.iflags) << c.baud;
        // Closing makes the next case a real open; on a port still open, InitSerialPort would only
        // apply the settings again.
        ExitSerialPort();
    }
}

TEST_F(LinkTest, EachChunkReachesTheReceiverExactlyAndWritesGoOut) {
    WriteSettings(folders.program, 1);
    Start();
    ASSERT_EQ(InitSerialPort(&window), 1);
    far.Send("G0 X10\r");
    // The count is in bytes, not calls: "G0 X10\r" is 7 bytes long, and they must come as a single
    // chunk of kind 1.
    auto calls = window.WaitFor(7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 1u);
    EXPECT_EQ(calls[0].bytes, "G0 X10\r") << "exactly the bytes read, no zero byte after them";

    EXPECT_EQ(WriteSerialPort("M30\r", 4), 1);
    EXPECT_EQ(far.Take(4), "M30\r");

    ExitSerialPort();
    EXPECT_EQ(WriteSerialPort("x", 1), 0) << "no port";
    far.Send("late");
    // 11 is the 7 bytes already received plus the 4 of "late". That total is never reached once
    // the link is closed, so the call list must still hold just the first chunk.
    EXPECT_EQ(window.WaitFor(11).size(), 1u) << "nothing reaches a receiver after the link closed";
}

TEST_F(LinkTest, AReceiverIsRegisteredOnlyWhenValidAndThePortOpen) {
    WriteSettings(folders.program, 1);
    Start();
    RecordingReceiver& closed = other;
    closed.valid = false;
    // The result tells only that the port opened. An invalid receiver does not make the call fail,
    // it is just not registered.
    ASSERT_EQ(InitSerialPort(&closed), 1);
    far.Send("a");
    ASSERT_EQ(InitSerialPort(&window), 1) << "already open: the settings are applied again";
    far.Send("b");
    // "a" came while no valid receiver was registered: it is dropped, unless
    // the link's reader had not taken it off the port yet, when it reaches the
    // window with "b". Either way the invalid receiver gets nothing.
    // "a" alone may come first: then both bytes are waited for.
    std::string received;
    // The first pass waits for one byte, and the second, for two, runs only if no 'b' has come
    // yet. With "a" delivered alone, pass one yields "a" and pass two yields "ab"; with "b"
    // delivered alone, the loop ends after one pass.
    for (std::size_t bytes = 1; bytes <= 2 && received.find('b') == std::string::npos; ++bytes) {
        // The receiver hands back all its calls so far, so the text is rebuilt on each pass;
        // appending would count "a" twice.
        received.clear();
        for (const auto& call : window.WaitFor(bytes)) received += call.bytes;
    }
    EXPECT_TRUE(received == "b" || received == "ab") << received;
    EXPECT_TRUE(closed.calls.empty());

    // COM3 is mapped to a path that does not exist, so the open below has to fail.
    platform::write_private_profile_string("SerialPorts", "COM3", (root / "none").string(),
                                           folders.program / "KOSER.INI");
    ExitSerialPort();
    EXPECT_EQ(SerialPortSetting(3, &window), 0);
    far.Send("c");
    std::string after;
    // Waiting for one byte more than was received gives "c" its chance to arrive; the text must be
    // unchanged afterwards.
    for (const auto& call : window.WaitFor(received.size() + 1)) after += call.bytes;
    EXPECT_EQ(after, received) << "no port, nothing registered";
}

// A failed move has two effects that must stay separate: the old port is already closed, yet the
// settings keep its name, so a later call can go back to COM1.
TEST_F(LinkTest, SerialPortSettingThatFailsLeavesNoPortAndKeepsTheOldName) {
    WriteSettings(folders.program, 1);
    CSerialApp& app = Start();
    ASSERT_EQ(InitSerialPort(&window), 1);
    EXPECT_EQ(SerialPortSetting(1, &window), 1) << "same port, already open";
    EXPECT_EQ(SerialPortSetting(4, &window), 0) << "/dev/ttyS3 is no serial device here";
    EXPECT_FALSE(app.PortOpen());
    EXPECT_EQ(app.Settings().portName, "COM1");
    EXPECT_EQ(WriteSerialPort("x", 1), 0);
    // Port 1 is opened anew here, as the failed move left none open; the same call above found it
    // open already.
    EXPECT_EQ(SerialPortSetting(1, &window), 1) << "back on the old port";
    EXPECT_EQ(GetDefaultSerialPortNumber(), 1);
}

TEST_F(LinkTest, MovingToAnotherPortSavesIt) {
    WriteSettings(folders.program, 1);
    FarEnd second;
    // COM2 is mapped to a second pseudo-terminal, so text sent from that end can reach the window
    // only if the link really moved.
    platform::write_private_profile_string("SerialPorts", "COM2", second.device, folders.program / "KOSER.INI");
    Start();
    ASSERT_EQ(SerialPortSetting(2, &window), 1);
    // The number is read back through the export to show that the move changed the stored port
    // from 1 to 2.
    EXPECT_EQ(GetDefaultSerialPortNumber(), 2);
    second.Send("on two");
    EXPECT_EQ(window.WaitFor(6).at(0).bytes, "on two");
}

TEST(TimeStamp, DayMonthYearThenUnpaddedTimeAndHundredths) {
    std::tm local{};
    // Months count from 0 and years from 1900, so 2 and 112 stand for March 2012.
    local.tm_mday = 5;
    local.tm_mon = 2;
    local.tm_year = 112;
    local.tm_hour = 9;
    local.tm_min = 7;
    local.tm_sec = 30;
    // A negative value lets mktime work out whether daylight saving applies, so the local hour
    // stays 9 in any time zone.
    local.tm_isdst = -1;
    // The 457 milliseconds must come out as 45 hundredths, cut off rather than rounded. Day and
    // month are padded to two digits, while 9 and 7 in the time are not.
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(457);
    EXPECT_EQ(FormatTimeStamp(when), "05-03-2012 9:7:30:45");
    EXPECT_EQ(FormatTimeStamp(when, false), "9:7:30:45");
}

TEST_F(LinkTest, ProtocolLogRecordsSentAndReceivedLines) {
    // The lower-case "yes" must switch the log on too, and the log is expected in the folder of
    // the settings file that was found.
    WriteSettings(folders.current, 1, "yes");
    CSerialApp& app = Start();
    ASSERT_TRUE(app.LogOpen());
    ASSERT_EQ(InitSerialPort(&window), 1);
    ASSERT_EQ(WriteSerialPort("G1 X2\r", 6), 1);
    far.Send("ok");
    // Waiting until "ok" is delivered keeps the link from closing before the received line exists.
    window.WaitFor(2);
    ExitSerialPort();
    const std::string log = read_bytes(folders.current / "KOSER.LOG");
    const std::string stamp = R"(\d\d-\d\d-\d{4} \d{1,2}:\d{1,2}:\d{1,2}:\d\d)";
    // After the header comes the sent line, stamped and without a prefix, then the received line,
    // marked by three dots. The sent text keeps its own \r, so it is followed by \r\r\n.
    const std::regex expected("\\*\\*\\* Log file: " + (folders.current / "KOSER.LOG").string() + "  created  at " +
                              stamp + " \\*\\*\\*\r\n" + stamp + "  G1 X2\r\r\n\\.\\.\\." + stamp + "  ok\r\n");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

// A flooded line fills the log to its limit, then the log moves aside and a
// new one starts: the newest lines are always there, and at most two logs.
TEST_F(LinkTest, AFloodedLogRotatesKeepingOnePreviousFile) {
    // Each chunk is 63 bytes, so 200 of them make 12600 bytes even without stamps. That is over
    // six times the limit, enough for several rotations and for a second old file to appear if one
    // were kept.
    constexpr std::uintmax_t kLimit = 2000;
    const auto file = root / "KOSER.LOG", previous = root / "KOSER.LOG.1";
    {
        // The log lives in its own block so that it is destroyed before the files are measured and
        // read.
        ProtocolLog log(kLimit);
        ASSERT_TRUE(log.Open(file));
        for (int i = 0; i < 200; ++i) {
            char number[8];
            // Three padded digits give every number the same width, which the substr calls further
            // down rely on.
            std::snprintf(number, sizeof number, "%03d", i);
            const std::string chunk = std::string(60, 'x') + number;
            log.Received(chunk.data(), chunk.size());
        }
        log.Sent("last", 4);
    }
    ASSERT_TRUE(std::filesystem::exists(previous));
    EXPECT_FALSE(std::filesystem::exists(root / "KOSER.LOG.2"));
    EXPECT_LE(std::filesystem::file_size(file), kLimit);
    EXPECT_LE(std::filesystem::file_size(previous), kLimit);
    const std::string current = read_bytes(file), before = read_bytes(previous);
    EXPECT_EQ(current.rfind("*** Log file: " + file.string(), 0), 0u) << "a new log begins with its header";
    EXPECT_NE(current.find("  last\r\n"), std::string::npos);
    // No line is lost between the two files at the rotation.
    const std::size_t firstHere = current.find("..."), lastBefore = before.rfind("...");
    ASSERT_NE(firstHere, std::string::npos);
    ASSERT_NE(lastBefore, std::string::npos);
    // The first 'x' after the dots starts the run of 60, so the number begins 60 places on. If the
    // old file ends with 187, the new one must begin with 188.
    const int next = std::stoi(current.substr(current.find('x', firstHere) + 60, 3));
    const int prior = std::stoi(before.substr(before.find('x', lastBefore) + 60, 3));
    EXPECT_EQ(next, prior + 1);
}

TEST_F(LinkTest, ALogThatCannotBeCreatedStaysOff) {
    WriteSettings(folders.program, 1, "YES");
    std::filesystem::create_directory(folders.program / "KOSER.LOG");  // a folder where the file would go
    // The settings ask for a log, but its name is taken by a folder, so opening fails and the log
    // stays off without stopping the start.
    CSerialApp& app = Start();
    EXPECT_FALSE(app.LogOpen());
    ASSERT_EQ(InitSerialPort(&window), 1);
    EXPECT_EQ(WriteSerialPort("x", 1), 1) << "the link works without its log";
}

}  // namespace
}  // namespace koser::test
