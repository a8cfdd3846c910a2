// The automation server on a private message bus of its own: clients share
// the one object, files are found as the file system names them, runs keep their programs,
// AppState cannot be set, and a hidden program ends with its last client.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QTest>
#include <QProcess>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "control/frame/automation_server.h"
#include "control/services/common/message_box.h"
#include "platform/files/tests/test_folder.h"

namespace fs = std::filesystem;

namespace automation_test {

// Stands for the program behind the server: it holds a list of open programs and records what it
// is asked to open, close or quit, so a test can tell a refusal by the server from one by the
// host.
class FakeHost : public AutomationHost {
public:
    bool visible = true;
    int state = kAutomationIdle;
    std::vector<std::unique_ptr<Program>> programs;
    std::vector<std::string> opened, closed;
    std::string question;  // asked before a file is opened; empty: none
    int quits = 0;

    // Each program lives in its own allocation and uses its address as id. The address stays the
    // same when the vector grows, so an id handed out earlier remains usable.
    void Add(const std::string& path, bool running = false) {
        programs.push_back(std::make_unique<Program>(Program{nullptr, path, running}));
        programs.back()->id = programs.back().get();
    }
    bool MainWindowVisible() const override { return visible; }
    void ShowMainWindow(bool show) override { visible = show; }
    int AppState() const override { return state; }
    // The copies carry the original's id, not their own address, which is what CloseProgram
    // compares with.
    std::vector<Program> Programs() const override {
        std::vector<Program> out;
        for (const auto& p : programs) out.push_back(*p);
        return out;
    }
    // Asks through the shared message presenter, so the answer depends on which presenter is in
    // force during the call.
    bool OpenProgram(const std::string& path) override {
        // As the document opening does for a file it has doubts about.
        if (!question.empty() && shell::show_message(question, shell::MB_YESNO) != shell::IDYES) return false;
        opened.push_back(path);
        Add(path);
        return true;
    }
    void CloseProgram(const void* id) override {
        for (auto it = programs.begin(); it != programs.end(); ++it)
            if (it->get() == id) {
                // The path is noted before erase destroys the program, and the loop is left at
                // once because erase invalidates the iterator.
                closed.push_back((*it)->path);
                programs.erase(it);
                return;
            }
    }
    void Quit() override { ++quits; }
};

// Stands for the program's dialogs: records what it is shown, answers Yes.
class AnyDialog : public shell::MessagePresenter {
public:
    // Installs itself for its own lifetime; the destructor leaves no presenter behind, so two of
    // these must not overlap.
    AnyDialog() { shell::set_message_presenter(this); }
    ~AnyDialog() override { shell::set_message_presenter(nullptr); }
    int show(const std::string& text, unsigned, unsigned) override {
        shown.push_back(text);
        return shell::IDYES;
    }
    std::vector<std::string> shown;
};

// Keeps the event loop running while it waits, so that bus messages are delivered; gives false
// after three seconds.
bool wait_until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 3000); }

// A path as a message-bus address value: bytes outside the plain set as %XX.
std::string bus_address_value(const std::string& path) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte such as 0xC3 would be negative as a signed char and would
    // index kHex out of range.
    for (const unsigned char c : path) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // strchr also finds the terminating zero, so without the test on c a zero byte would pass
        // as plain.
        if (plain || (c && std::strchr("-_/.*", c))) {
            out += static_cast<char>(c);
        } else {
            // High half first, then the low one: a space is 0x20 and becomes "%20", the byte 0xC3
            // becomes "%c3".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// Runs a real bus daemon for each test, with the server and its clients in the test process, each
// on its own named connection. The bus sees them as separate participants, although they share one
// event loop.
class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bus listens in the test's own folder: a daemon's socket in the
        // shared temporary folder would outlive the daemon, which is killed.
        const std::string listen = "--address=unix:path=" + bus_address_value((folder.path() / "bus").string());
        // The daemon stays in the foreground, so QProcess owns it and can end it, and it prints
        // its address on standard output.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", QString::fromStdString(listen)});
        // The printed address doubles as the sign that the bus is up. Where no daemon can run, the
        // tests are skipped, not failed.
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
            GTEST_SKIP() << "no private message bus can be started here";
        // The address is taken from the daemon's answer, not from the argument passed to it;
        // trimmed removes the line end.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        server = std::make_unique<AutomationServer>(host, QDBusConnection::connectToBus(address, "server"));
        ASSERT_TRUE(server->Register());
    }
    // The server goes first, while its connection still exists. Qt keeps connections by name for
    // the whole process, so without the disconnects the next test would be handed one to a bus
    // that has been killed.
    void TearDown() override {
        server.reset();
        for (const QString& name : {QString("server"), QString("client1"), QString("client2"), QString("other")})
            QDBusConnection::disconnectFromBus(name);
        // After a skipped set-up the daemon may never have started.
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished(3000);
        }
    }

    QDBusConnection Client(const QString& name) { return QDBusConnection::connectToBus(address, name); }

    static QDBusMessage Call(QDBusConnection client, const char* method, const QVariantList& args = {}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(kAutomationBusName, kAutomationPath, kAutomationInterface, method);
        m.setArguments(args);
        // The server answers from this same thread. BlockWithGui runs an event loop during the
        // wait; a plain blocking call would keep the server from replying until the timeout.
        return client.call(m, QDBus::BlockWithGui, 5000);
    }
    // An error reply fails the test but still yields false, so the caller goes on.
    static bool CallBool(QDBusConnection client, const char* method, const QVariantList& args = {}) {
        const QDBusMessage reply = Call(client, method, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return !reply.arguments().isEmpty() && reply.arguments().first().toBool();
    }
    // Get, Set and GetAll belong to the standard properties interface, not to the automation
    // interface itself.
    static QDBusMessage Property(QDBusConnection client, const char* method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(kAutomationBusName, kAutomationPath,
                                                        "org.freedesktop.DBus.Properties", method);
        m.setArguments(args);
        return client.call(m, QDBus::BlockWithGui, 5000);
    }

    QProcess daemon;
    QString address;
    FakeHost host;
    std::unique_ptr<AutomationServer> server;
    platform::test::TempFolder folder;
};

TEST_F(AutomationTest, TwoClientsShareTheObjectAndFilesAreFoundAsTheFileSystemNamesThem) {
    const fs::path file = folder.path() / "Part.NC";
    std::ofstream(file) << "G0 X1\n";
    host.Add(file.string());
    QDBusConnection one = Client("client1"), two = Client("client2");
    // The same file spelled with an extra "." in its path, so comparing the texts alone would not
    // match it.
    const QString same = QString::fromStdString((folder.path() / "." / "Part.NC").string());
    // True although nothing is opened: the file already being loaded counts as success.
    EXPECT_TRUE(CallBool(one, "LoadFile", {same}));
    EXPECT_TRUE(CallBool(two, "isFileLoaded", {QString::fromStdString(file.string())}));
    EXPECT_TRUE(host.opened.empty()) << "no second window for the same file";
    // One call from each connection was enough to count both as clients.
    EXPECT_EQ(server->Service().ClientCount(), 2);

    // Not a readable regular file: refused before the document opening.
    for (const fs::path& bad : {folder.path(), folder.path() / "missing.nc", fs::path()})
        EXPECT_FALSE(CallBool(one, "LoadFile", {QString::fromStdString(bad.string())})) << bad;
    const fs::path other = folder.path() / "Other.nc";
    std::ofstream(other) << "G1 X2\n";
    EXPECT_TRUE(CallBool(two, "LoadFile", {QString::fromStdString(other.string())}));
    // Only the new file reached the host; the folder, the missing file and the empty path were
    // turned away earlier.
    EXPECT_EQ(host.opened, std::vector<std::string>{other.string()});
    EXPECT_FALSE(CallBool(one, "isFileLoaded", {QString()}));
}

// Whoever is at the machine must not find a question that an automation
// call left behind: a binary file is refused, and any question the document
// opening asks is answered No without a dialog.
TEST_F(AutomationTest, LoadFileAnswersWithoutEverAskingTheOperator) {
    // This presenter would answer Yes, so a refusal below cannot have come from it.
    AnyDialog dialogs;
    const fs::path binary = folder.path() / "image.nc";
    // The length is given because the data holds zero bytes; without it the string would end at
    // the first one, after 8 of the 16 bytes.
    std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QDBusConnection one = Client("client1");
    EXPECT_FALSE(CallBool(one, "LoadFile", {QString::fromStdString(binary.string())}));
    EXPECT_TRUE(host.opened.empty()) << "refused before the document opening";

    const fs::path text = folder.path() / "doubt.nc";
    std::ofstream(text) << "G0 X1\n";
    host.question = "Do you want to open it anyway?";  // the default answer would be Yes
    // The file is plain text, so it gets as far as the host's question. OpenProgram returns false
    // only if that question was answered with something other than Yes.
    EXPECT_FALSE(CallBool(one, "LoadFile", {QString::fromStdString(text.string())}));
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{}) << "no dialog during an automation call";

    // Outside the call the program's own presenter answers again.
    EXPECT_EQ(shell::show_message("after", shell::MB_YESNO), shell::IDYES);
    // One entry only, so the presenter was put back and neither LoadFile call had reached it.
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"after"});
}

TEST_F(AutomationTest, AFileNamedInOtherLettersIsAnotherProgram) {
    // Two names that differ only in case. The test needs a file system that keeps them apart;
    // elsewhere the second write would replace the first file.
    const fs::path upper = folder.path() / "REC.NC", lower = folder.path() / "rec.nc";
    std::ofstream(upper) << "G0 X1\n";
    std::ofstream(lower) << "G0 X2\n";
    host.Add(upper.string());
    QDBusConnection one = Client("client1");
    const QString lowerText = QString::fromStdString(lower.string());
    EXPECT_FALSE(CallBool(one, "isFileLoaded", {lowerText}));
    // Must not close REC.NC in its place; the last check confirms that nothing was closed.
    EXPECT_FALSE(CallBool(one, "CloseFile", {lowerText}));
    EXPECT_TRUE(CallBool(one, "LoadFile", {lowerText}));
    EXPECT_EQ(host.opened, std::vector<std::string>{lower.string()}) << "rec.nc opens beside REC.NC";
    EXPECT_TRUE(host.closed.empty());
}

// A running program is refused by CloseFile and passed over by CloseAllFiles, which still closes
// the rest.
TEST_F(AutomationTest, ProgramsInUseByARunAreNeverClosed) {
    host.Add("/nc/a.nc");
    host.Add("/nc/running.nc", true);
    host.Add("/nc/b.nc");
    QDBusConnection one = Client("client1");
    EXPECT_FALSE(CallBool(one, "CloseFile", {QString("/nc/running.nc")}));
    EXPECT_FALSE(CallBool(one, "CloseFile", {QString("/nc/none.nc")}));
    EXPECT_TRUE(CallBool(one, "CloseFile", {QString("/nc/a.nc")}));
    host.Add("/nc/c.nc");
    // False reports that one program stayed open, not that nothing happened: b and c are closed by
    // this call.
    EXPECT_FALSE(CallBool(one, "CloseAllFiles"));
    // a.nc comes from the single CloseFile above, the other two from CloseAllFiles in list order.
    EXPECT_EQ(host.closed, (std::vector<std::string>{"/nc/a.nc", "/nc/b.nc", "/nc/c.nc"}));
    ASSERT_EQ(host.programs.size(), 1u);
    host.programs.front()->running = false;
    // With the run over, the same call closes the last program and reports success.
    EXPECT_TRUE(CallBool(one, "CloseAllFiles"));
}

TEST_F(AutomationTest, AppStateIsReadOnlyAndAppVisibleShowsAndHides) {
    QDBusConnection one = Client("client1");
    host.state = kAutomationRun;
    QDBusMessage got = Property(one, "Get", {QString(kAutomationInterface), QString("AppState")});
    ASSERT_EQ(got.type(), QDBusMessage::ReplyMessage);
    // Get returns its value wrapped in a variant, hence the two steps. The 4 is written out and
    // not taken from kAutomationRun, so a change to the number clients receive would show here.
    EXPECT_EQ(got.arguments().first().value<QDBusVariant>().variant().toInt(), 4);
    QDBusMessage set = Property(
        one, "Set", {QString(kAutomationInterface), QString("AppState"), QVariant::fromValue(QDBusVariant(0))});
    // The refusal has to arrive as an error reply; the state is checked as well, so a write that
    // is reported as refused but still carried out would fail.
    EXPECT_EQ(set.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(host.state, kAutomationRun);

    // A value of another type is refused, never converted ("no" is true).
    for (const QVariant& wrong : {QVariant(QString("no")), QVariant(0), QVariant(1.0)}) {
        QDBusMessage refused =
            Property(one, "Set",
                     {QString(kAutomationInterface), QString("AppVisible"), QVariant::fromValue(QDBusVariant(wrong))});
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << wrong.typeName();
        EXPECT_EQ(refused.errorName().toStdString(), "org.freedesktop.DBus.Error.InvalidArgs") << wrong.typeName();
        // Converting 0 to a bool would have hidden the window, so this also shows that the value
        // was not applied before the refusal.
        EXPECT_TRUE(host.visible) << wrong.typeName();
    }
    QDBusMessage all = Property(one, "GetAll", {QString(kAutomationInterface)});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
    // The map arrives still in its bus encoding and has to be unpacked by qdbus_cast before its
    // entries can be read.
    const QVariantMap values = qdbus_cast<QVariantMap>(all.arguments().first());
    EXPECT_EQ(values.value("AppState").toInt(), 4);
    EXPECT_TRUE(values.value("AppVisible").toBool());
    EXPECT_EQ(Property(one, "Get", {QString(kAutomationInterface), QString("Nothing")}).type(),
              QDBusMessage::ErrorMessage);

    // The same call with a real bool goes through, so the refusals above were about the type and
    // not the property.
    QDBusMessage hide = Property(
        one, "Set", {QString(kAutomationInterface), QString("AppVisible"), QVariant::fromValue(QDBusVariant(false))});
    EXPECT_EQ(hide.type(), QDBusMessage::ReplyMessage) << hide.errorMessage().toStdString();
    EXPECT_FALSE(host.visible);
}

TEST_F(AutomationTest, AHiddenProgramEndsAfterItsLastClientLeaves) {
    {
        // The inner scope matters: Qt closes a connection only when its last QDBusConnection
        // object is gone, so with these still alive disconnectFromBus would not make the client
        // leave.
        QDBusConnection one = Client("client1"), two = Client("client2");
        // The result does not matter; the call is there to make the server count the client.
        CallBool(one, "isFileLoaded", {QString("/x")});
        CallBool(two, "isFileLoaded", {QString("/x")});
        ASSERT_EQ(server->Service().ClientCount(), 2);
        // Hidden only after both clients are counted, so the end of the program can only follow
        // from their leaving.
        host.visible = false;
    }
    QDBusConnection::disconnectFromBus("client1");
    // The server learns of the departure through the bus, a little later, so the count is waited
    // for.
    ASSERT_TRUE(wait_until([&] { return server->Service().ClientCount() == 1; }));
    // One client is left, so the hidden program must keep running.
    EXPECT_EQ(host.quits, 0);
    QDBusConnection::disconnectFromBus("client2");
    ASSERT_TRUE(wait_until([&] { return host.quits == 1; }));

    // A program the operator sees stays.
    host.visible = true;
    {
        QDBusConnection other = Client("other");
        CallBool(other, "isFileLoaded", {QString("/x")});
    }
    QDBusConnection::disconnectFromBus("other");
    ASSERT_TRUE(wait_until([&] { return server->Service().ClientCount() == 0; }));
    // Still the 1 from before: the last client has left, but the window is visible.
    EXPECT_EQ(host.quits, 1);
}

TEST_F(AutomationTest, OnlyOneProgramOwnsTheNameAndTheIdsAreAnnotated) {
    // A second program on the same bus with a host of its own; the fixture's server already holds
    // the name, so Register has to fail.
    FakeHost second;
    AutomationServer again(second, QDBusConnection::connectToBus(address, "other"));
    EXPECT_FALSE(again.Register());
    QDBusConnection one = Client("client1");
    QDBusMessage m = QDBusMessage::createMethodCall(kAutomationBusName, kAutomationPath,
                                                    "org.freedesktop.DBus.Introspectable", "Introspect");
    // The introspection text is what a client reads to discover the object, so the ids and the
    // methods have to appear in it.
    const QDBusMessage xml = one.call(m, QDBus::BlockWithGui, 5000);
    ASSERT_EQ(xml.type(), QDBusMessage::ReplyMessage);
    const QString text = xml.arguments().first().toString();
    EXPECT_TRUE(text.contains(kAutomationClassId));
    EXPECT_TRUE(text.contains(kAutomationInterfaceId));
    EXPECT_TRUE(text.contains("CloseAllFiles"));
}

}  // namespace automation_test
