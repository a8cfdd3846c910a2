// The sound thread: waits for a play request, plays it through the audio
// output and reports the end through the request's ticket.
#include "control/kernel/machine/sound_thread.h"

#include <algorithm>
#include <chrono>

#include "control/kernel/machine/sound_audio.h"
#include "platform/sync/app_exit.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

namespace {

constexpr int64_t kPollMs = 10;
constexpr int64_t kEndSlackMs = 50;  // a sound this close to its end has ended

SilentAudio g_silence;
AudioOutput* g_audio = &g_silence;
std::unique_ptr<CSoundThread> g_thread;
std::mutex g_threadLock;

// Tickets only grow: a late report of an older request never takes one back.
void raise_to(std::atomic<uint32_t>& ticket, uint32_t to) {
    uint32_t seen = ticket.load();
    while (to > seen && !ticket.compare_exchange_weak(seen, to)) {}
}

}  // namespace

CSoundThread::CSoundThread(AudioOutput* audio) : audio_(audio ? audio : &g_silence) {}

CSoundThread::~CSoundThread() {
    quit_ = true;
    stop_.set();
    play_.set();
    if (thread_.joinable()) thread_.join();
    if (cdOpen_) audio_->CloseCd();
}

bool CSoundThread::StartThread() {
    if (thread_.joinable()) return true;
    try {
        thread_ = platform::start_thread([this] { Body(); }, platform::ThreadPriority::Normal);
    } catch (...) {
        return false;
    }
    while (!running_) std::this_thread::yield();
    return true;
}

void CSoundThread::Body() {
    running_ = true;
    for (;;) {
        platform::wait_any({&play_, &platform::app_exit_event()}, platform::kInfinite);
        if (quit_ || platform::app_exiting()) break;
        SoundRequest request;
        uint32_t ticket = 0;
        {
            std::lock_guard guard(requestLock_);
            request = request_;
            ticket = requestTicket_;
        }
        // A stop lets go of a request that has not started, too: nobody
        // waits for silence behind it then.
        const bool stopped = stop_.is_set();
        if (stopped) stop_.reset();
        if (!stopped && ticket > servedTicket_) PlayLoop(request, ticket);
        raise_to(servedTicket_, ticket);  // after the device state has gone back to idle
    }
    running_ = false;
}

void CSoundThread::MarkDone(uint32_t ticket) { raise_to(doneTicket_, ticket); }

bool CSoundThread::Done(uint32_t ticket) const { return doneTicket_.load() >= ticket; }

bool CSoundThread::Silent() const {
    // Handed before served: the served ticket read then covers every request
    // handed over before the question.
    const uint32_t handed = requestTicket_.load();
    return servedTicket_.load() >= handed && state_.load() == DEVICE_IDLE;
}

bool CSoundThread::StopWithin(int64_t ms) {
    return stop_.wait(static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, 0x7FFFFFFF)));
}

bool CSoundThread::OpenAndPlay(const SoundRequest& r) {
    if (r.options & SOUND_CD) {
        if (!cdOpen_ && !(cdOpen_ = audio_->OpenCd())) return false;
        const int tracks = audio_->CdTrackCount();
        const int from = std::min(r.track, tracks);
        const int to = tracks < r.track + 1 ? 0 : r.track + 1;
        if (!audio_->PlayCd(from, to)) return false;
        state_ = DEVICE_CD;
        return true;
    }
    if (state_ == DEVICE_WAVE)
        audio_->SeekWaveStart();
    else if (!waveOpen_ && !(waveOpen_ = audio_->OpenWave(r.file)))
        return false;
    if (!audio_->PlayWave()) return false;
    state_ = DEVICE_WAVE;
    return true;
}

void CSoundThread::Finish(bool stopped, uint32_t remembered) {
    if (remembered) MarkDone(remembered);
    if (stopped) audio_->Stop();
    if (waveOpen_) audio_->CloseWave();
    waveOpen_ = false;
    state_ = DEVICE_IDLE;
}

void CSoundThread::PlayLoop(SoundRequest r, uint32_t ticket) {
    stop_.reset();
    uint32_t remembered = ticket;
    if (!(r.options & (SOUND_DONE_AT_START | SOUND_DONE_AT_END))) {
        MarkDone(ticket);  // nobody waits for this sound
        remembered = 0;
    }
    if ((r.options & SOUND_DELAY) && StopWithin(r.value)) return Finish(true, remembered);
    if (!OpenAndPlay(r)) return Finish(true, remembered);
    plays_ = 1;
    if (r.options & SOUND_DONE_AT_START) {
        while (audio_->PositionMs() == 0)
            if (StopWithin(kPollMs)) return Finish(true, remembered);
        MarkDone(remembered);
        remembered = 0;
    }
    for (;;) {
        if (StopWithin(audio_->LengthMs() - audio_->PositionMs())) return Finish(true, remembered);
        while (audio_->LengthMs() - audio_->PositionMs() > kEndSlackMs)
            if (StopWithin(kPollMs)) return Finish(true, remembered);
        if (!(r.options & SOUND_REPEAT) || plays_ >= r.value) break;
        if (!OpenAndPlay(r)) return Finish(true, remembered);
        ++plays_;
    }
    Finish(false, remembered);
}

void CSoundThread::Stop(bool close) {
    stop_.set();
    if (running_) {
        play_.set();
        // The thread resets the stop event once it has let the sound go.
        for (int waited = 0; stop_.is_set() && running_ && waited < 5000; ++waited) {
            // A real pause: the hand-over needs no clock time, only the thread's turn.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        stop_.reset();
    }
    // The waveform device belongs to the thread, which closes it whenever it
    // lets a sound go: after the wait above it is closed either way.
    (void)close;
}

uint32_t CSoundThread::Play(const SoundRequest& r) {
    Stop(false);
    const uint32_t ticket = ++nextTicket_;
    if (r.options & SOUND_STOP) {
        if (running_) Stop(false);
        if (cdOpen_) audio_->CloseCd();
        cdOpen_ = false;
        MarkDone(ticket);
        return ticket;
    }
    if (r.options & SOUND_NO_FILE) {
        MarkDone(ticket);
        return ticket;
    }
    // A thread that cannot start is handed nothing, or silence would never come.
    if (!StartThread()) return 0;
    {
        std::lock_guard guard(requestLock_);
        request_ = r;
        requestTicket_ = ticket;
    }
    play_.set();
    return ticket;
}

CSoundThread& sound_thread() {
    std::lock_guard guard(g_threadLock);
    if (!g_thread) g_thread = std::make_unique<CSoundThread>(g_audio);
    return *g_thread;
}

void sound_set_audio(AudioOutput* audio) {
    std::lock_guard guard(g_threadLock);
    g_audio = audio ? audio : &g_silence;
    g_thread.reset();
}

void sound_stop(bool close) { sound_thread().Stop(close); }

void sound_end_thread() {
    std::unique_ptr<CSoundThread> ending;
    {
        std::lock_guard guard(g_threadLock);
        ending = std::move(g_thread);
    }
    ending.reset();  // joined outside the lock: the thread may be asked for itself meanwhile
}

bool sound_start_thread() { return sound_thread().StartThread(); }
