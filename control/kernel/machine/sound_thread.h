#pragma once
// Sounds of NC programs: a waveform file or a CD track, played once,
// repeated, after a delay, with or without the program waiting for it. One
// worker thread plays; the command's handler hands it a request and polls
// a ticket for the end; the end of every run stops the sound.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sync/event.h"

class AudioOutput;

// Option bits of a sound request.
enum SoundRequestOptions : uint16_t {
    SOUND_DONE_AT_START = 0x1,
    SOUND_DONE_AT_END = 0x2,
    SOUND_REPEAT = 0x4,
    SOUND_NO_FILE = 0x8,
    SOUND_DELAY = 0x10,
    SOUND_CD = 0x20,
    SOUND_DONE = 0x80,
    SOUND_STOP = 0x100,
};

struct SoundRequest {
    uint16_t options = 0;
    int32_t value = 0;  // plays in all with SOUND_REPEAT, milliseconds with SOUND_DELAY
    int32_t track = 0;
    std::string file;
};

class CSoundThread {
public:
    enum DeviceState { DEVICE_IDLE = 0, DEVICE_WAVE = 1, DEVICE_CD = 2 };

    explicit CSoundThread(AudioOutput* audio);
    ~CSoundThread();
    CSoundThread(const CSoundThread&) = delete;
    CSoundThread& operator=(const CSoundThread&) = delete;

    // Stops what plays, then serves the request; the ticket to poll, or 0
    // when the thread could not be started.
    uint32_t Play(const SoundRequest& request);
    // The request of the ticket has done what its options wait for.
    bool Done(uint32_t ticket) const;
    int State() const { return state_.load(); }
    // Nothing plays and no sound waits to start: a sound handed over counts
    // from then on, since opening its file may take the thread a while.
    bool Silent() const;
    // Stops the sound; with `close` also closes the waveform device.
    void Stop(bool close);
    bool StartThread();
    int PlaysDone() const { return plays_.load(); }

private:
    void Body();
    void PlayLoop(SoundRequest request, uint32_t ticket);
    bool OpenAndPlay(const SoundRequest& request);
    void Finish(bool stopped, uint32_t remembered);
    // Waits up to `ms` for the stop event; true when it came.
    bool StopWithin(int64_t ms);
    void MarkDone(uint32_t ticket);

    AudioOutput* audio_;
    platform::Event stop_{true};
    platform::Event play_{false};
    std::atomic<bool> quit_{false};
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex requestLock_;
    SoundRequest request_;
    std::atomic<uint32_t> requestTicket_{0};  // written under requestLock_ with request_
    std::atomic<uint32_t> servedTicket_{0};   // the last request played or let go
    std::atomic<uint32_t> nextTicket_{0};
    std::atomic<uint32_t> doneTicket_{0};
    std::atomic<int> state_{DEVICE_IDLE};
    std::atomic<int> plays_{0};
    bool waveOpen_ = false;
    bool cdOpen_ = false;
};

// The one sound thread, over the installed audio output.
CSoundThread& sound_thread();
// The audio output of the sound thread (null: silence). Before the first sound.
void sound_set_audio(AudioOutput* audio);
void sound_stop(bool close);
// Ends and joins the sound thread while everything it waits on still lives
// (a later sound starts a new one).
void sound_end_thread();
bool sound_start_thread();

// The handler of CMD_PLAY_SOUND.
int32_t sound_handler(void* first, void* second, int32_t message);
void sound_install();
