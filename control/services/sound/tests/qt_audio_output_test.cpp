// The machine's audio output: silence where there is no audio device, the
// Qt player over a generated wave file, and calls from the sound thread,
// served by the owner's event loop or given up when that thread is blocked.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QTest>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/kernel/machine/sound_audio.h"
#include "control/kernel/machine/sound_thread.h"
#include "control/services/sound/machine_audio.h"
#include "control/services/sound/qt_audio_output.h"
#include "control/services/sound/sound_server_messages.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"

namespace {

using namespace std::chrono_literals;

// A deadline for loops that pump the event loop: only a guard against a
// hang, never a measure of speed.
constexpr auto kGuard = 20s;

void append_le(QByteArray& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit PCM wave of a 440 Hz tone.
QByteArray wave_bytes(int ms) {
    constexpr int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray data;
    for (int i = 0; i < samples; ++i)
        append_le(data, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate))), 2);
    QByteArray out("RIFF");
    append_le(out, 36 + data.size(), 4);
    out.append("WAVEfmt ");
    append_le(out, 16, 4);
    append_le(out, 1, 2);  // PCM
    append_le(out, 1, 2);  // channels
    append_le(out, rate, 4);
    append_le(out, rate * 2, 4);  // bytes a second
    append_le(out, 2, 2);         // block
    append_le(out, 16, 2);        // bits
    out.append("data");
    append_le(out, data.size(), 4);
    return out + data;
}

bool has_audio_device() { return !QMediaDevices::audioOutputs().isEmpty(); }

// Runs the owner's event loop until `done` or the guard.
template <typename Done>
void pump_until(Done done) {
    // Callers check what they waited for themselves.
    (void)QTest::qWaitFor(done, std::chrono::milliseconds(kGuard).count());
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        route_ = platform::program_log().add_sink(log_);
    }
    void TearDown() override {
        platform::program_log().remove_sink(route_);
        QCoreApplication::processEvents();  // late calls of a test meet their player, not the next one's
    }

    std::string File(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }
    std::string Wave(int ms) { return File(QStringLiteral("tone%1.wav").arg(ms), wave_bytes(ms)); }

    bool Logged(const std::string& part) const {
        const auto texts = log_->texts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }

    QTemporaryDir dir_;
    std::shared_ptr<platform::MemoryLogSink> log_ = std::make_shared<platform::MemoryLogSink>();
    platform::Logger::RouteId route_ = 0;
};

// What a caller sees of an output, call by call.
std::vector<std::string> answers(AudioOutput& audio, const std::string& file) {
    std::vector<std::string> seen;
    seen.push_back("open " + std::to_string(audio.OpenWave(file)));
    seen.push_back("play " + std::to_string(audio.PlayWave()));
    audio.SeekWaveStart();
    seen.push_back("position " + std::to_string(audio.PositionMs()));
    seen.push_back("length " + std::to_string(audio.LengthMs()));
    audio.Stop();
    audio.CloseWave();
    seen.push_back("cd " + std::to_string(audio.OpenCd()));
    seen.push_back("tracks " + std::to_string(audio.CdTrackCount()));
    seen.push_back("cd play " + std::to_string(audio.PlayCd(1, 0)));
    audio.CloseCd();
    return seen;
}

TEST_F(AudioTest, WithoutADeviceTheMachineIsSilentAndSaysSo) {
    if (has_audio_device()) GTEST_SKIP() << "this machine has an audio output";
    const std::string wave = Wave(200);

    auto machine = make_machine_audio();
    EXPECT_NE(dynamic_cast<SilentAudio*>(machine.get()), nullptr);
    EXPECT_TRUE(Logged("No audio output device"));
    log_->clear();

    // The Qt player on its own makes the same answers and the same log lines.
    SilentAudio silent;
    const auto expected = answers(silent, wave);
    const auto silentLog = log_->texts();
    log_->clear();
    QtAudioOutput player;
    EXPECT_TRUE(player.IsSilent());
    EXPECT_EQ(answers(player, wave), expected);
    EXPECT_EQ(log_->texts(), silentLog);
    EXPECT_TRUE(Logged("No audio device: the sound \"" + wave + "\" is not played"));
    EXPECT_TRUE(Logged("No CD audio device is present"));
}

TEST_F(AudioTest, PlayerLoadsAWaveAndKnowsItsLengthOrFailsCleanly) {
    QtAudioOutput player(QtAudioOutput::DevicePolicy::LoadWithoutDevice);
    ASSERT_FALSE(player.IsSilent());
    const std::string wave = Wave(500);

    const bool opened = player.OpenWave(wave);
    RecordProperty("opened", opened ? "yes" : "no");
    if (opened) {
        EXPECT_NEAR(player.LengthMs(), 500, 60);
        EXPECT_LE(player.PositionMs(), player.LengthMs());
    } else {
        EXPECT_EQ(player.LengthMs(), 0);
        EXPECT_FALSE(player.PlayWave());
        EXPECT_FALSE(log_->texts().empty());
    }
    player.CloseWave();
    EXPECT_EQ(player.LengthMs(), 0);
    EXPECT_FALSE(player.PlayWave());

    // No CD device here, player or not.
    EXPECT_FALSE(player.OpenCd());
    EXPECT_EQ(player.CdTrackCount(), 0);
    EXPECT_TRUE(Logged("No CD audio device is present"));
}

TEST_F(AudioTest, FilesThatAreNoSoundFailWithALogLine) {
    QtAudioOutput player(QtAudioOutput::DevicePolicy::LoadWithoutDevice);
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"missing", dir_.filePath("absent.wav").toStdString()},
        {"text", File("notes.wav", "these are no samples\n")},
        {"cut short", File("short.wav", wave_bytes(500).left(30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log_->clear();
        EXPECT_FALSE(player.OpenWave(c.file));
        EXPECT_FALSE(player.PlayWave());
        EXPECT_EQ(player.LengthMs(), 0);
        EXPECT_EQ(player.PositionMs(), 0);
        EXPECT_FALSE(log_->texts().empty());
        player.CloseWave();
    }
}

TEST_F(AudioTest, CallsFromAnotherThreadAreServedByTheOwnersLoop) {
    QtAudioOutput player(QtAudioOutput::DevicePolicy::LoadWithoutDevice);
    const std::string wave = Wave(300);
    const bool openedHere = player.OpenWave(wave);
    const int64_t lengthHere = player.LengthMs();
    player.CloseWave();

    std::atomic<bool> done{false};
    bool opened = false;
    int64_t length = -1;
    std::thread worker([&] {
        opened = player.OpenWave(wave);
        length = player.LengthMs();
        player.PlayWave();
        player.PositionMs();
        player.Stop();
        player.CloseWave();
        done = true;
    });
    pump_until([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(opened, openedHere);
    EXPECT_EQ(length, lengthHere);
    EXPECT_FALSE(Logged("did not answer in time"));
}

TEST_F(AudioTest, CallsFromAnotherThreadReturnWhileTheOwnerIsBlocked) {
    QtAudioOutput player(QtAudioOutput::DevicePolicy::LoadWithoutDevice, 100ms, 300ms);
    const std::string wave = Wave(300);

    // This thread, the owner, waits without running its loop.
    auto calls = std::async(std::launch::async, [&] {
        const bool opened = player.OpenWave(wave);
        player.PlayWave();
        player.PositionMs();
        player.LengthMs();
        player.Stop();
        player.CloseWave();
        return opened;
    });
    ASSERT_EQ(calls.wait_for(kGuard), std::future_status::ready);
    EXPECT_FALSE(calls.get());
    EXPECT_TRUE(Logged("did not answer in time"));

    // The calls that came too late are served in order once the loop runs,
    // and leave the player closed and answering again.
    QCoreApplication::processEvents();
    EXPECT_EQ(player.LengthMs(), 0);
    std::thread([&] { EXPECT_EQ(player.LengthMs(), 0); }).join();
}

// The kernel's sound thread over the player: a sound that is waited for
// ends, and a stop from the owner's thread, which then waits for the sound
// thread, returns while that thread is in a call to the player.
TEST_F(AudioTest, SoundThreadPlaysAndStopsThroughThePlayer) {
    QtAudioOutput player(QtAudioOutput::DevicePolicy::LoadWithoutDevice, 100ms, 1000ms);
    SoundRequest request;
    request.options = SOUND_DONE_AT_END;
    request.file = Wave(200);
    {
        CSoundThread sounds(&player);
        const uint32_t ticket = sounds.Play(request);
        ASSERT_NE(ticket, 0u);
        pump_until([&] { return sounds.Done(ticket); });
        EXPECT_TRUE(sounds.Done(ticket));
    }
    {
        CSoundThread sounds(&player);
        request.options = SOUND_REPEAT;
        request.value = 1000;
        const uint32_t ticket = sounds.Play(request);
        ASSERT_NE(ticket, 0u);
        const auto end = std::chrono::steady_clock::now() + 100ms;
        pump_until([&] { return std::chrono::steady_clock::now() > end; });
        sounds.Stop(true);  // the loop is not running now
    }                       // joins the sound thread
}

// Stopping and closing, called while the owner's thread waits without
// running its loop, return without it; the owner serves them afterwards.
// The call limit is longer than the guard: only a call that does not wait
// for the owner returns in time.
TEST_F(AudioTest, StopAndCloseFromAnotherThreadDoNotWaitForTheOwner) {
    QtAudioOutput player(QtAudioOutput::DevicePolicy::LoadWithoutDevice, 10min);
    (void)player.OpenWave(Wave(300));  // loaded or not, it is let go the same way
    auto calls = std::async(std::launch::async, [&] {
        player.Stop();
        player.CloseWave();
    });
    const bool returned = calls.wait_for(kGuard) == std::future_status::ready;
    pump_until([&] { return calls.wait_for(0s) == std::future_status::ready; });
    EXPECT_TRUE(returned);
    QCoreApplication::processEvents();
    EXPECT_EQ(player.LengthMs(), 0) << "closed once the owner got to it";
}

// Plays for ever as far as the sound thread can tell, and lets the sound go
// through the Qt player: the hand-over to the owner's thread that ends
// every sound, on a machine with no audio device to play to.
class EndlessSoundOverPlayer : public SilentAudio {
public:
    explicit EndlessSoundOverPlayer(QtAudioOutput& player) : player_(player) {}
    bool OpenWave(const std::string&) override { return true; }
    bool PlayWave() override { return true; }
    int64_t PositionMs() override { return 0; }
    int64_t LengthMs() override { return 3600 * 1000; }
    void Stop() override { player_.Stop(); }
    void CloseWave() override { player_.CloseWave(); }

private:
    QtAudioOutput& player_;
};

// The end of a run stops the sound from the owner's thread, which waits
// there until the sound thread has let the sound go.
TEST_F(AudioTest, AStopFromTheOwnersThreadReturnsOnceTheSoundIsLetGo) {
    QtAudioOutput player(QtAudioOutput::DevicePolicy::LoadWithoutDevice, 10min);
    EndlessSoundOverPlayer endless(player);
    CSoundThread sounds(&endless);
    SoundRequest request;
    request.file = "endless.wav";
    ASSERT_NE(sounds.Play(request), 0u);
    pump_until([&] { return sounds.State() == CSoundThread::DEVICE_WAVE; });
    ASSERT_EQ(sounds.State(), CSoundThread::DEVICE_WAVE);
    sounds.Stop(true);
    EXPECT_EQ(sounds.State(), CSoundThread::DEVICE_IDLE) << "the sound thread is still letting go";
    EXPECT_TRUE(sounds.Silent());
    pump_until([&] { return sounds.State() == CSoundThread::DEVICE_IDLE; });  // frees a stuck thread
}

}  // namespace

namespace {

std::vector<std::string>* g_passedOn = nullptr;
void keep_message(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_passedOn) g_passedOn->push_back(message.toStdString());
}

// The sound server's complaints go to the program log once; every other Qt
// message still reaches the handler that was there before.
TEST_F(AudioTest, SoundServerMessagesAreLoggedOnceAndKeptOffStandardError) {
    std::vector<std::string> passedOn;
    g_passedOn = &passedOn;
    const QtMessageHandler before = qInstallMessageHandler(keep_message);
    install_sound_server_message_filter();
    qWarning("PulseAudioService: pa_context_connect() failed");
    qWarning("PulseAudioService: Context terminated.");
    qWarning("Something else");
    qInstallMessageHandler(before);
    g_passedOn = nullptr;

    EXPECT_EQ(passedOn, std::vector<std::string>{"Something else"});
    const auto texts = log_->texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("PulseAudioService") != std::string::npos; }),
              1);
    EXPECT_TRUE(Logged("pa_context_connect() failed"));
    EXPECT_FALSE(is_sound_server_message("Something else"));
}

}  // namespace
