// The sound thread against a recording audio output: plays, repeats,
// delays, stops, and the handler that waits for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/kernel/machine/sound_audio.h"
#include "control/kernel/machine/sound_thread.h"
#include "control/kernel/tests/exec_test_support.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "platform/sync/event.h"
#include "platform/time/clock.h"

namespace {

// Plays for `lengthMs` of the platform clock from each PlayWave.
class RecordingAudio : public AudioOutput {
public:
    // The wait comes before Note takes the lock, so a test can still call Calls while the sound
    // thread is held here. A failed open is recorded too; just the result changes.
    bool OpenWave(const std::string& file) override {
        mayOpen.wait();  // a player that loads the file first
        return Note("open " + file) && opens;
    }
    // Records the call and the start time under one lock. It does not use Note, because std::mutex
    // must not be locked twice by the same thread.
    bool PlayWave() override {
        std::lock_guard g(lock);
        calls.push_back("play");
        startMs = platform::now_ms();
        playing = true;
        return true;
    }
    void SeekWaveStart() override { Note("seek"); }
    void CloseWave() override { Note("close"); }
    bool OpenCd() override { return Note("cd open"); }
    int CdTrackCount() override { return 5; }
    bool PlayCd(int from, int to) override {
        // Note has released the lock by the time the guard below takes it; the other way round the
        // thread would block itself.
        Note("cd " + std::to_string(from) + "-" + std::to_string(to));
        std::lock_guard g(lock);
        startMs = platform::now_ms();
        return true;
    }
    void CloseCd() override { Note("cd close"); }
    // The position follows the platform clock and stops at lengthMs. A clock that stands still
    // therefore keeps a sound playing for as long as a test likes.
    int64_t PositionMs() override {
        std::lock_guard g(lock);
        return std::min<int64_t>(static_cast<int64_t>(platform::now_ms() - startMs), lengthMs);
    }
    int64_t LengthMs() override { return lengthMs; }
    void Stop() override { Note("stop"); }

    std::vector<std::string> Calls() {
        std::lock_guard g(lock);
        return calls;
    }
    bool opens = true;
    int64_t lengthMs = 1000;
    // Starts out set, so files open at once unless a test resets it first.
    platform::Event mayOpen{true, true};  // reset: opening a file waits until it is set

private:
    bool Note(const std::string& call) {
        std::lock_guard g(lock);
        calls.push_back(call);
        return true;
    }
    // Guards the call list and the start time, which the sound thread writes while the test thread
    // reads.
    std::mutex lock;
    std::vector<std::string> calls;
    uint64_t startMs = 0;
    bool playing = false;
};

class SoundThreadTest : public ::testing::Test {
protected:
    void SetUp() override { sound_set_audio(&audio); }
    // The sound thread is reached through a global function and outlives this fixture, so its
    // pointer to audio must be withdrawn before the member is destroyed.
    void TearDown() override {
        audio.mayOpen.set();  // a failed test must not leave the thread opening
        sound_set_audio(nullptr);
    }

    // Polls a ticket as the handler does, for a bounded number of turns.
    bool WaitDone(uint32_t ticket, int turns = 200000) {
        for (int i = 0; i < turns; ++i) {
            if (sound_thread().Done(ticket)) return true;
            std::this_thread::yield();
        }
        return false;
    }
    // The state is read once more after the loop, so running out of turns gives false.
    bool WaitIdle(int turns = 200000) {
        for (int i = 0; i < turns && sound_thread().State() != CSoundThread::DEVICE_IDLE; ++i)
            std::this_thread::yield();
        return sound_thread().State() == CSoundThread::DEVICE_IDLE;
    }

    RecordingAudio audio;
};

// The meaning of value depends on the options: a number of plays with SOUND_REPEAT, milliseconds
// with SOUND_DELAY.
SoundRequest wave(uint16_t options, int32_t value = 0) {
    SoundRequest r;
    r.options = options;
    r.value = value;
    r.file = "Bell.wav";
    return r;
}

TEST_F(SoundThreadTest, ThreePlaysOfARepeatedSoundCompleteAfterTheThird) {
    platform::ManualClock clock{0, true};
    platform::ScopedClock scoped{clock};
    const uint32_t ticket = sound_thread().Play(wave(SOUND_DONE_AT_END | SOUND_REPEAT, 3));
    ASSERT_NE(ticket, 0u);
    ASSERT_TRUE(WaitDone(ticket));
    EXPECT_EQ(sound_thread().PlaysDone(), 3);
    // The ticket can complete before the file is closed, so the list is compared only once the
    // device is idle. Three plays need two seeks, one ahead of each repeat.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(audio.Calls(),
              (std::vector<std::string>{"open Bell.wav", "play", "seek", "play", "seek", "play", "close"}));
}

TEST_F(SoundThreadTest, AnUnwaitedSoundCompletesAtOnceAndPlaysOnUntilStopped) {
    platform::ManualClock clock{0, false};  // the sound cannot end by itself
    platform::ScopedClock scoped{clock};
    const uint32_t ticket = sound_thread().Play(wave(0));
    ASSERT_TRUE(WaitDone(ticket));
    // Without a wait option the ticket is done at once, possibly before the file is even open. The
    // loop gives the thread time to reach the playing state.
    for (int i = 0; i < 200000 && sound_thread().State() != CSoundThread::DEVICE_WAVE; ++i) std::this_thread::yield();
    EXPECT_EQ(sound_thread().State(), CSoundThread::DEVICE_WAVE) << "still playing";
    sound_stop(true);  // the end of a run
    // There is no polling here, so sound_stop(true) must not return before the device is idle.
    EXPECT_EQ(sound_thread().State(), CSoundThread::DEVICE_IDLE);
    const auto calls = audio.Calls();
    // The size is unsigned, and with fewer than two entries the index below would wrap round to a
    // huge number.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "stop");
    EXPECT_EQ(calls.back(), "close");
}

TEST_F(SoundThreadTest, AStopCommandEndsTheSoundAndCompletes) {
    platform::ManualClock clock{0, false};
    platform::ScopedClock scoped{clock};
    const uint32_t playing = sound_thread().Play(wave(SOUND_DONE_AT_END));
    // The sound has to be really playing first, or the stop would have nothing to end.
    for (int i = 0; i < 200000 && sound_thread().State() != CSoundThread::DEVICE_WAVE; ++i) std::this_thread::yield();
    EXPECT_FALSE(sound_thread().Done(playing));
    SoundRequest stop;
    stop.options = SOUND_STOP;
    const uint32_t stopTicket = sound_thread().Play(stop);
    // No waiting here either: the stop has taken effect by the time Play returns its ticket, and
    // the ticket of the stopped sound is released with it.
    EXPECT_TRUE(sound_thread().Done(stopTicket));
    EXPECT_TRUE(sound_thread().Done(playing)) << "the stopped sound's command completes too";
    EXPECT_EQ(sound_thread().State(), CSoundThread::DEVICE_IDLE);
}

TEST_F(SoundThreadTest, DelayAndStartWaitsAndCdTracks) {
    platform::ManualClock clock{0, true};
    platform::ScopedClock scoped{clock};
    // Read before Play, since the delay may begin as soon as the request is handed over.
    const uint64_t before = platform::now_ms();
    uint32_t t = sound_thread().Play(wave(SOUND_DONE_AT_START | SOUND_DELAY, 250));
    ASSERT_TRUE(WaitDone(t));
    EXPECT_GE(platform::now_ms() - before, 250u) << "the delay came first";
    // The ticket was completed by the start of the wave, which may still be playing, so its end is
    // awaited before the CD requests.
    ASSERT_TRUE(WaitIdle());
    SoundRequest cd;
    cd.options = SOUND_CD | SOUND_DONE_AT_END;
    // The recording device reports five tracks, so 5 is the last one and is played up to 0,
    // meaning the end of the disc. Track 2 is played up to the start of 3.
    cd.track = 5;
    t = sound_thread().Play(cd);
    ASSERT_TRUE(WaitDone(t));
    cd.track = 2;
    ASSERT_TRUE(WaitDone(sound_thread().Play(cd)));
    const auto calls = audio.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cd 5-0"), calls.end()) << "the last track plays to the end";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cd 2-3"), calls.end());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cd open"), 1) << "the CD device stays open";
}

TEST_F(SoundThreadTest, AFileThatCannotPlayCompletesAWaitingCommand) {
    audio.opens = false;
    platform::ManualClock clock{0, true};
    platform::ScopedClock scoped{clock};
    // The end of the sound can never come when its file does not open, so the failure itself must
    // complete the ticket; otherwise the waiting program would hang.
    EXPECT_TRUE(WaitDone(sound_thread().Play(wave(SOUND_DONE_AT_END))));
}

// A sound command's queue node, sent its messages as the engine does.
class SoundNode {
public:
    SoundNode(uint8_t options, const char* file) {
        node_.block = block_new_play_sound(options, 0, 0, file);
        Send(HM_QUEUED);
    }
    ~SoundNode() { block_free(node_.block); }
    // The destructor frees the block, so a copy would free it a second time.
    SoundNode(const SoundNode&) = delete;
    SoundNode& operator=(const SoundNode&) = delete;
    int32_t Send(int32_t message) { return sound_handler(nullptr, &node_, message); }

private:
    QueueNode node_;
};

// A sound that is not waited for, then a command that waits until nothing
// plays: the second must wait for the first even before its file is open.
TEST_F(SoundThreadTest, WaitingForSilenceWaitsForASoundThatHasNotStartedYet) {
    platform::ManualClock clock{0, false};  // the sound cannot end by itself
    platform::ScopedClock scoped{clock};
    // Reset before the first sound is started, so the thread is caught in OpenWave with the
    // request taken but nothing playing.
    audio.mayOpen.reset();
    SoundNode sound(0, "Bell.wav");
    SoundNode silence(SOUND_W, "");
    ASSERT_EQ(sound.Send(HM_START), 1);
    int turns = 0;
    while (sound.Send(HM_POLL) == 0 && ++turns < 200000) std::this_thread::yield();
    // The loop ends on success or when the turns run out; polling once more tells the two apart.
    ASSERT_EQ(sound.Send(HM_POLL), 1) << "nobody waits for the sound itself";
    ASSERT_EQ(silence.Send(HM_START), 1);
    EXPECT_EQ(silence.Send(HM_POLL), 0) << "handed over, its file still opening";
    audio.mayOpen.set();
    // Waits for the playing state, so that the next poll tests that phase and not the opening
    // again.
    for (int i = 0; i < 200000 && sound_thread().State() != CSoundThread::DEVICE_WAVE; ++i) std::this_thread::yield();
    ASSERT_EQ(sound_thread().State(), CSoundThread::DEVICE_WAVE);
    EXPECT_EQ(silence.Send(HM_POLL), 0) << "playing";
    sound_stop(true);
    EXPECT_EQ(silence.Send(HM_POLL), 1) << "stopped";
}

TEST(SilentAudioTest, NoDeviceMeansSilenceAndALogLine) {
    auto sink = std::make_shared<platform::MemoryLogSink>();
    const auto route = platform::program_log().add_sink(sink);
    sound_set_audio(nullptr);
    platform::ManualClock clock{0, true};
    platform::ScopedClock scoped{clock};
    // Without a device nothing can report an end of play, yet the ticket for three plays has to
    // complete so that a program is not held up.
    uint32_t t = sound_thread().Play(wave(SOUND_DONE_AT_END | SOUND_REPEAT, 3));
    for (int i = 0; i < 200000 && !sound_thread().Done(t); ++i) std::this_thread::yield();
    EXPECT_TRUE(sound_thread().Done(t));
    SoundRequest cd;
    cd.options = SOUND_CD | SOUND_DONE_AT_END;
    t = sound_thread().Play(cd);
    for (int i = 0; i < 200000 && !sound_thread().Done(t); ++i) std::this_thread::yield();
    EXPECT_TRUE(sound_thread().Done(t));
    sound_set_audio(nullptr);
    platform::program_log().remove_sink(route);
    const auto texts = sink->texts();
    // Looks for a part of the text, so whatever else the log puts in a line does not matter.
    auto has = [&](const std::string& part) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& s) { return s.find(part) != s.npos; });
    };
    EXPECT_TRUE(has("No audio device: the sound \"Bell.wav\" is not played"));
    EXPECT_TRUE(has("No CD audio device is present"));
}

class SoundCommandTest : public exec_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The recording output is in place before the mill starts, and TearDown withdraws it
        // before the engine goes.
        sound_set_audio(&audio);
        StartMill();
    }
    void TearDown() override {
        sound_set_audio(nullptr);
        EngineFixture::TearDown();
    }
    RecordingAudio audio;
};

TEST_F(SoundCommandTest, AWaitingCommandHoldsTheProgramUntilTheThirdPlayEnds) {
    ASSERT_EQ(RunLines({"M71 (Bell.wav,WL3)", "G0 X1"}, 50), STOP_NORMAL) << StopText();
    // Waiting and L3 together hold back the next line until three plays are over, so the count is
    // final when the run returns.
    EXPECT_EQ(sound_thread().PlaysDone(), 3);
    const auto calls = audio.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play"), 3);
    // The limit comes to 1000 + 3000 - 150 = 3850 ms, which lets each play end up to 50 ms early.
    EXPECT_GE(platform::now_ms(), 1000u + 3 * 1000u - 3 * 50u) << "three sounds of a second each went by";
}

}  // namespace
