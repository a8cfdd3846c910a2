#pragma once
// The jog input monitor: a worker thread that watches the machine's own jog
// keys (inputs 64..95, one 32-bit word) every 10 ms while the jog panel is
// active and turns their changes into jog actions - press, repeat every
// 150 ms while a jog key is held, release - queued under a lock for the
// user-interface thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sync/event.h"

struct ControlContext;

enum JogActionKind : int32_t { JOG_PRESS = 1, JOG_REPEAT = 2, JOG_RELEASE = 3 };

struct JogAction {
    int32_t action = 0;
    int32_t code = 0;  // 0..15 jog keys, 16..26 function keys
};

class CJogMonitor {
public:
    static constexpr uint32_t kJogKeyMask = 0xFFFF;
    static constexpr uint32_t kRepeatMs = 150;
    static constexpr uint32_t kPollMs = 10;
    // The ring starts with room for 32 entries (31 actions) and grows by 4
    // whenever it is full, so no press, release or function key is lost. A
    // sanity bound keeps a panel that never drains it from growing it
    // without end: beyond it an action is logged and refused.
    static constexpr int kInitialStorage = 32;
    static constexpr int kGrowBy = 4;
    static constexpr int kQueueBound = 4096;

    // Starts the thread; it ends with the application-exit event or with
    // the monitor.
    CJogMonitor();
    ~CJogMonitor();
    CJogMonitor(const CJogMonitor&) = delete;
    CJogMonitor& operator=(const CJogMonitor&) = delete;

    // 0 when the state is already the requested one. A disable returns only
    // after a poll under way has finished; nothing is queued after it.
    int SetEnabled(ControlContext* ctx, int enable);
    // False when the sanity bound is reached (the action is refused).
    bool PushAction(int action, int code);
    // 0 when empty, else the oldest action's kind (removed) and its code.
    int PopAction(int* code);
    int PeekAction(int* code);
    // An action waits, or a jog key is down.
    int IsJogKeyActive();
    int QueuedCount();

    // One look at the input word (the thread calls it every 10 ms).
    void PollInputs();
    // Where the word comes from (tests); by default the context's inputs.
    void SetWordSource(std::function<uint32_t()> source) { wordSource_ = std::move(source); }

private:
    void ThreadBody();
    uint32_t ReadWord();
    void PollFunctionKeys(uint32_t word, uint32_t changed);

    platform::Event enable_{true, false};
    platform::Event stop_{true, false};
    std::mutex queueLock_;
    // A ring: head == tail is empty; it holds at most storage - 1 actions.
    std::vector<JogAction> ring_ = std::vector<JogAction>(kInitialStorage);
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    bool boundLogged_ = false;
    std::atomic<int> enabled_{0};
    std::atomic<int> busy_{0};
    std::atomic<ControlContext*> ctx_{nullptr};
    std::function<uint32_t()> wordSource_;
    // Owned by the polling thread.
    uint32_t previous_ = 0;
    int held_ = -1;
    uint64_t nextRepeat_ = 0;
    std::thread thread_;
};

// The one monitor of the program, made by the first jog panel.
CJogMonitor& jog_monitor();
