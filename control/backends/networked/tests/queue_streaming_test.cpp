// The networked device streaming a program through a small queue against the
// real broker and netctl's mill: a run of feed moves longer than the queue
// (whose entries then fill the ring with lines no rapid or barrier cuts), the
// run thread's one idle notice coming while a file still runs, and a pause
// while the filling file holds lines the controller has not run yet.
// The test plays the kernel's run thread: it queues what the ring takes and,
// as the kernel does, tells the back-end once that it is idle each time it
// runs out of room or of commands (the back-end's idle hook appends the end
// marker); then it steps the device.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/backends/networked/tests/device_inputs_fixture.h"

namespace networked {
namespace {

constexpr int kQueueSize = 8;  // the ring then holds 7 entries
constexpr double kStep = 0.02;

// One command in the kernel's order: a line mark, or a move along X.
struct StreamedCommand {
    bool lineMark = false;
    int32_t line = 0;
    SCQueueItem move;
};

class QueueStreaming : public testing::DeviceInputs {
protected:
    std::string MachineSettings() override {
        return "[Settings]\nQueueBufferSize=" + std::to_string(kQueueSize) + "\n";
    }
    void TearDown() override {
        if (device) device->SetModeBit(SC_MODE_STREAMING, false);
        testing::DeviceInputs::TearDown();
    }

    // `moves` feed moves along X, each after its line mark with `lineMarks`.
    void MakeProgram(int moves, bool lineMarks) {
        for (int i = 0; i < moves; ++i) {
            if (lineMarks) {
                StreamedCommand& mark = program.emplace_back();
                mark.lineMark = true;
                mark.line = i + 1;
            }
            StreamedCommand& c = program.emplace_back();
            c.move.kind = SC_ITEM_FEED;
            c.move.feed = 30;
            c.move.end[0] = kStep * (i + 1);
        }
    }
    // Queues commands up to `limit` (the whole program by default).
    void QueueUpTo(size_t limit) {
        limit = std::min(limit, program.size());
        const size_t before = next;
        while (next < limit && Enqueue(program[next])) ++next;
        if (next != before) toldIdle = false;
    }
    bool Enqueue(StreamedCommand& c) {
        return c.lineMark ? device->EnqueueLine(c.line) : device->EnqueueCommand(&c.move);
    }
    // One turn of the run thread and one worker step.
    void RunThreadTurn(size_t limit) {
        QueueUpTo(limit);
        if (!toldIdle && (next < limit || next == program.size())) {
            device->EnqueueEndMarker();
            toldIdle = true;
        }
        StepAndTakeCompletions();
    }
    void StepAndTakeCompletions() {
        device->Step();
        while (device->TakeCompletion()) ++completions;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Turns until `done` holds; false when it still does not after a
    // generous while.
    bool TurnUntil(const std::function<bool()>& done, size_t limit = SIZE_MAX) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            RunThreadTurn(limit);
        }
        return true;
    }
    // A rapid past half the queue hands the first file over; the next two
    // moves are written to the filling file while it runs.
    void WriteASecondFileWhileTheFirstRuns() {
        MakeProgram(4 * kQueueSize, false);
        program[kFirstFile - 1].move.kind = SC_ITEM_RAPID;
        device->SetModeBit(SC_MODE_STREAMING, true);
        QueueUpTo(kFirstFile);
        device->Step();
        ASSERT_NE(device->ActiveFile(), nullptr);
        QueueUpTo(kWritten);
        ASSERT_EQ(next, kWritten);
        device->Step();
        ASSERT_NE(device->ActiveFile(), nullptr) << "the first file runs on";
    }
    double X() {
        double p[4] = {};
        uint8_t changed = 0;
        EXPECT_TRUE(device->ReadPositions(p, changed));
        return p[0];
    }
    int Total() const { return static_cast<int>(program.size()); }

    static constexpr size_t kFirstFile = kQueueSize / 2, kWritten = kFirstFile + 2;
    std::vector<StreamedCommand> program;
    size_t next = 0;
    bool toldIdle = false;
    int completions = 0;  // every line mark and move completes once
};

// With and without a line mark before each move: the marks take ring
// entries but no lines of the file.
class LongFeedRun : public QueueStreaming, public ::testing::WithParamInterface<bool> {};

TEST_P(LongFeedRun, MovesThatFillTheQueueAreHandedOverAndAllComplete) {
    const int moves = 3 * kQueueSize;
    MakeProgram(moves, GetParam());
    device->SetModeBit(SC_MODE_STREAMING, true);
    EXPECT_TRUE(TurnUntil([&] { return completions == Total(); }))
        << completions << " of " << Total() << " completed, " << next << " queued";
    EXPECT_NEAR(X(), kStep * moves, 1e-4) << "the controller ran every move";
}

INSTANTIATE_TEST_SUITE_P(QueueStreaming, LongFeedRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "EachAfterItsLineMark" : "MovesAlone";
                         });

// The kernel tells of its idleness once, and here while the first file still
// runs: the end marker it asks for must come once that file is done, or the
// last moves wait for ever in the filling file.
TEST_F(QueueStreaming, TheIdleNoticeWhileAFileRunsHandsTheLastLinesOverAfterIt) {
    ASSERT_NO_FATAL_FAILURE(WriteASecondFileWhileTheFirstRuns());
    program.resize(kWritten);
    EXPECT_FALSE(device->EnqueueEndMarker()) << "no end marker behind a running file";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (completions < Total() && std::chrono::steady_clock::now() < deadline) StepAndTakeCompletions();
    EXPECT_EQ(completions, Total());
    EXPECT_NEAR(X(), kStep * Total(), 1e-4);
}

// A pause then sends nothing new but still runs the lines written, so the
// device drains and pauses; with the program queue set aside for the manual
// queue and brought back, the run goes on to its end.
TEST_F(QueueStreaming, APauseRunsTheLinesAlreadyWrittenThenResumesToTheEnd) {
    ASSERT_NO_FATAL_FAILURE(WriteASecondFileWhileTheFirstRuns());
    device->RequestPause(false);
    EXPECT_TRUE(TurnUntil([&] { return device->IsPaused(); }))
        << "state " << device->State() << ", " << completions << " completed";
    EXPECT_EQ(completions, static_cast<int>(kWritten)) << "what was written ran, nothing queued after it";
    EXPECT_NEAR(X(), kStep * kWritten, 1e-4);

    // The run thread waits while the manual queue is in place.
    device->EnterManualQueue();
    device->RequestResume();
    ASSERT_TRUE(platform::testing::eventually([&] {
        device->Step();
        return !device->Swapped();
    }));
    EXPECT_TRUE(TurnUntil([&] { return completions == Total(); })) << completions << " of " << Total() << " completed";
    EXPECT_NEAR(X(), kStep * Total(), 1e-4);
}

}  // namespace
}  // namespace networked
