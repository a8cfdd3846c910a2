#pragma once
// The heartbeat of the operator side: every 100 ms it reads the positions
// from the controller, polls the controller's status, publishes the
// positions, lets the readout format and hand over what changed and drives
// the state displays; at a slower pace (500 ms while a program runs, 200 ms
// while the spindle is on, 1000 ms otherwise) it calls the idle refresh of
// the input and output bars. It never touches a widget itself.
//
// It ends on Stop or when the application-exit event is set.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/sync/event.h"

struct ControlContext;
class CInfoManager;
class CPosClient;

inline constexpr uint32_t kPositionCycleMs = 100;
inline constexpr uint32_t kPositionStopWaitMs = 5000;

// The idle period: 500 ms in a run, 200 ms with the spindle on, else 1000 ms.
uint32_t idle_refresh_period(ControlContext* ctx);

class PositionUpdateThread {
public:
    struct Hooks {
        CPosClient* readout = nullptr;  // called directly every cycle
        CInfoManager* observers = nullptr;
        std::function<void()> idleRefresh;  // must only queue work for the UI thread
        // The 3D machine's positions and input/output images; it may wait
        // for the UI thread, which the thread's stop keeps serving.
        std::function<void()> machine3d;
    };

    PositionUpdateThread() = default;
    ~PositionUpdateThread();
    PositionUpdateThread(const PositionUpdateThread&) = delete;
    PositionUpdateThread& operator=(const PositionUpdateThread&) = delete;

    bool Start(ControlContext* ctx, Hooks hooks);
    // True when the thread ended within `timeoutMs`. On the user-interface
    // thread, pending events are handled while waiting, so work the thread
    // waits for on that thread cannot block the stop.
    bool Stop(uint32_t timeoutMs = kPositionStopWaitMs);
    bool Running() const;
    uint64_t Cycles() const;

    // One cycle's work, without the wait (tests drive it directly).
    static void RunCycle(ControlContext* ctx, const Hooks& hooks, uint32_t& nextIdle);

private:
    struct Shared {
        platform::Event stop{true, false};
        platform::Event done{true, false};
        std::atomic<uint64_t> cycles{0};
        std::atomic<bool> running{false};
    };
    static void Loop(ControlContext* ctx, Hooks hooks, std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
