/*
 * Tests sending and posting of window messages with a receiver that lives in the test's own
 * thread. The receiver logs what arrives and answers with a sum, so a test can check the delivery,
 * the returned result and the thread that handled it.
 */
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

// `thread` is the thread in which the handler ran, not the sender's.
struct Received {
    unsigned message;
    ui::WParam wParam;
    ui::LParam lParam;
    QThread* thread;
};

// Answers every message with wParam + lParam and keeps what it got.
class Receiver : public QObject {
public:
    std::vector<Received> received;

protected:
    bool event(QEvent* e) override {
        if (auto* m = ui::WindowMessage::from(e)) {
            received.push_back({m->message(), m->wParam(), m->lParam(), QThread::currentThread()});
            m->setResult(static_cast<ui::LParam>(m->wParam()) + m->lParam());
            return true;
        }
        return QObject::event(e);
    }
};

TEST(WindowMessage, SendDeliversAtOnceAndReturnsTheAnswer) {
    Receiver receiver;
    EXPECT_EQ(ui::send_window_message(&receiver, ui::UWM_BUTTON_PRESSED, 1042, 1), 1043);
    ASSERT_EQ(receiver.received.size(), 1u);
    // Pins the number behind the name, so that a changed constant is noticed.
    EXPECT_EQ(receiver.received[0].message, 1231u);
    EXPECT_EQ(ui::send_window_message(nullptr, 1, 2, 3), 0);
}

TEST(WindowMessage, PostWaitsForTheEventLoop) {
    Receiver receiver;
    ASSERT_TRUE(ui::post_window_message(&receiver, ui::UWM_IDLE_REFRESH, 7, -2));
    // Posting only queues: the receiver sees nothing until processEvents runs below.
    EXPECT_TRUE(receiver.received.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].wParam, 7u);
    // A negative parameter must arrive with its sign.
    EXPECT_EQ(receiver.received[0].lParam, -2);
    EXPECT_FALSE(ui::post_window_message(nullptr, 1, 0, 0));
}

TEST(WindowMessage, SendFromAWorkerRunsInTheReceiversThreadAndBlocks) {
    Receiver receiver;
    std::atomic<ui::LParam> answer{0};
    std::atomic<bool> done{false};
    QThread* worker = QThread::create([&] {
        answer = ui::send_window_message(&receiver, ui::UWM_RUN_QUERY, 53000, 731);
        done = true;
    });
    worker->start();
    // The worker's send blocks until this thread handles events, and qWaitFor does so while it
    // waits. Calling worker->wait() first would deadlock: each thread would wait for the other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    // `done` is set inside the worker's function, so the thread may still be finishing; it must
    // end before it is deleted.
    worker->wait();
    delete worker;
    // 53000 + 731, the receiver's sum, carried back to the worker.
    EXPECT_EQ(answer.load(), 53731);
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].thread, QThread::currentThread());
}

TEST(WindowMessage, WordsPackAsCommandsExpect) {
    // 1280 is 0x500 and the code 0x200 goes into the upper half, so the packed value is
    // 0x02000500.
    const ui::WParam command = ui::make_wparam(1280, ui::EN_KILLFOCUS);
    EXPECT_EQ(ui::low_word(command), 1280u);
    EXPECT_EQ(ui::high_word(command), 0x200u);
    EXPECT_EQ(ui::high_word(static_cast<std::uint32_t>(ui::make_lparam(5, 150))), 150u);
}

}  // namespace
