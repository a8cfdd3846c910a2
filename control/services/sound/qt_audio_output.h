#pragma once
// The machine's waveform player over Qt Multimedia, for the kernel's sound
// thread. The object lives on the thread that made it (the user-interface
// thread, which runs its event loop); calls from any other thread are
// handed to that thread and waited for a bounded time, so a busy or waiting
// user-interface thread makes a sound fail rather than hang either side.
// Stopping and closing, which answer nothing, are handed over without a
// wait: the user-interface thread waits for the sound thread to let a
// sound go, and letting go must not wait for it in turn.
// There is no CD device on these machines: CD audio answers as the silent
// output does. Without an audio output device the player is silent as a
// whole, unless told to load files all the same (tests do); it never plays
// to no device. It is destroyed on its own thread once the sound thread has
// let it go (sound_set_audio(nullptr)); calls still queued then are dropped.

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "control/kernel/machine/sound_audio.h"
#include "control/services/sound/owner_thread_call.h"

class QAudioOutput;
class QMediaPlayer;

class QtAudioOutput : public QObject, public AudioOutput {
    Q_OBJECT
public:
    enum class DevicePolicy { NeedDevice, LoadWithoutDevice };

    explicit QtAudioOutput(DevicePolicy policy = DevicePolicy::NeedDevice,
                           std::chrono::milliseconds callLimit = std::chrono::milliseconds(2000),
                           std::chrono::milliseconds loadLimit = std::chrono::milliseconds(3000));
    ~QtAudioOutput() override;

    // True when every call goes to the silent output.
    bool IsSilent() const { return player_ == nullptr; }

    bool OpenWave(const std::string& file) override;
    bool PlayWave() override;
    void SeekWaveStart() override;
    void CloseWave() override;

    bool OpenCd() override { return silence_.OpenCd(); }
    int CdTrackCount() override { return silence_.CdTrackCount(); }
    bool PlayCd(int from, int to) override { return silence_.PlayCd(from, to); }
    void CloseCd() override { silence_.CloseCd(); }

    int64_t PositionMs() override;
    int64_t LengthMs() override;
    void Stop() override;

private:
    enum LoadState { LOAD_NONE, LOAD_PENDING, LOAD_DONE, LOAD_FAILED };

    // On the owner's thread.
    void StartLoad(const QString& file);
    bool StartPlay();
    void Unload();
    void OnStatus(int status);
    void OnError(const QString& text);
    void SetLoadState(LoadState state);

    bool WaitForLoad();
    bool WaitForLoadHere();

    SilentAudio silence_;
    QMediaPlayer* player_ = nullptr;
    QString file_;  // on the owner's thread, for log lines
    QAudioOutput* output_ = nullptr;
    shell::OwnerThreadCalls calls_;
    std::chrono::milliseconds loadLimit_;

    std::mutex loadLock_;
    std::condition_variable loadChanged_;
    std::atomic<int> loadState_{LOAD_NONE};
    // What the sound thread reads when the owner's thread cannot answer.
    std::atomic<int64_t> lengthMs_{0};
    std::atomic<int64_t> positionMs_{0};
    std::atomic<bool> ended_{false};
};
