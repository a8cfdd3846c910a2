// A Qt window as the link's receiver: chunks arrive as WM_COPYDATA on the
// window's thread while the reader waits; a closing window or link never
// leaves the reader hanging or calls a window that is gone.
#include <QCoreApplication>
#include <QTest>
#include <QObject>
#include <memory>
#include <thread>

#include "serial/tests/koser_fixture.h"
#include "ui/messages/copy_data_receiver.h"

namespace koser::test {
namespace {

class CopyDataWindow : public QObject {
public:
    bool event(QEvent* e) override {
        auto* m = ui::WindowMessage::from(e);
        if (m == nullptr || m->message() != ui::WM_COPYDATA) return QObject::event(e);
        const ui::CopyData* cd = ui::CopyData::of(*m);
        if (closeOnData) ExitSerialPort();  // as a "close link" command would
        kinds.push_back(cd->dwData);
        chunks.emplace_back(static_cast<const char*>(cd->lpData), cd->cbData);
        m->setResult(1);
        return true;
    }
    bool closeOnData = false;
    std::vector<std::uintptr_t> kinds;
    std::vector<std::string> chunks;
};

class QtLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        WriteSettings(folders.program, 1);
        Start();
    }
    void TearDown() override {
        ExitSerialPort();
        receiver.reset();
    }
    std::unique_ptr<CopyDataWindow> window = std::make_unique<CopyDataWindow>();
    std::unique_ptr<ui::CopyDataReceiver> receiver = std::make_unique<ui::CopyDataReceiver>(window.get());
};

TEST_F(QtLinkTest, ChunkArrivesAsOneCopyDataWithKindOne) {
    ASSERT_EQ(InitSerialPort(receiver.get()), 1);
    far.Send("G0 X10\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->chunks.empty(); }, 5000));
    ASSERT_EQ(window->chunks.size(), 1u);
    EXPECT_EQ(window->kinds[0], 1u);
    EXPECT_EQ(window->chunks[0], "G0 X10\r");
}

TEST_F(QtLinkTest, AClosedWindowIsNeitherRegisteredNorCalled) {
    ASSERT_EQ(InitSerialPort(receiver.get()), 1);
    window.reset();
    EXPECT_FALSE(receiver->IsValid());
    far.Send("lost");
    QCoreApplication::processEvents();
    ui::CopyDataReceiver gone(nullptr);
    EXPECT_EQ(InitSerialPort(&gone), 1) << "the port is open; the receiver is not registered";
}

TEST_F(QtLinkTest, ClosingTheLinkFromTheWindowThreadLetsAWaitingReaderGo) {
    ASSERT_EQ(InitSerialPort(receiver.get()), 1);
    far.Send("pending");
    // Give the reader time to post the chunk and wait for this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ExitSerialPort();  // would hang if the reader still waited for this thread
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->chunks.empty()) << "a link that let go delivers nothing afterwards";
}

TEST_F(QtLinkTest, TheWindowMayCloseTheLinkWhileHandlingAChunk) {
    window->closeOnData = true;
    ASSERT_EQ(InitSerialPort(receiver.get()), 1);
    far.Send("M30\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->chunks.empty(); }, 5000));
    ASSERT_EQ(window->chunks.size(), 1u);
    EXPECT_EQ(window->chunks[0], "M30\r") << "the bytes stay readable after the link closed";
    EXPECT_EQ(WriteSerialPort("x", 1), 0) << "the link is closed";
}

}  // namespace
}  // namespace koser::test
