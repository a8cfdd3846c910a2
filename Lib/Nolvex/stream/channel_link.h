#pragma once
// Everything the communication thread keeps besides the image: the block
// ring, the controller's last status (copied under a small lock, since the
// host's thread reads it too), the run and host-action state of the channel,
// and the thread itself. Fields the host's thread writes while the thread
// runs are atomics.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "Lib/Nolvex/stream/block_stream.h"

namespace nolvex {

constexpr size_t kStatusBytes = 128;
using ControllerStatus = std::array<uint8_t, kStatusBytes>;

// Channel states the stream uses.
enum ChannelState : uint8_t {
    kChannelIdle = 0,
    kChannelStartRequested = 2,
    kChannelRunning = 3,
    kChannelStopped = 4,
    kChannelWaiting = 5,
    kChannelSearching = 6,
};

// Host requests: what the PLC program or the host must serve.
enum RequestKind : uint8_t { kRequestNone = 0, kRequestM = 1, kRequestT = 2, kRequestS = 3 };

constexpr int32_t kRunCountdownStart = 20;

struct ChannelLink {
    BlockStream stream;

    // The status as the last good exchange left it.
    mutable std::mutex statusLock;
    ControllerStatus status{};
    ControllerStatus copy_status() const {
        std::lock_guard guard(statusLock);
        return status;
    }

    std::thread thread;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> hold1{false}, hold2{false};

    // Chosen by the firmware: blocks kept ahead, and the mask on input byte 3.
    std::atomic<int32_t> refillThreshold{18};
    std::atomic<uint8_t> inputMask{0x1F};

    // From the status of the last cycle.
    std::atomic<uint8_t> controllerMode{0};
    std::atomic<bool> ready{false};
    std::atomic<int32_t> executingSequence{-1};
    // Tool-length numbers of the executing block per X, Y, Z: +H under G43,
    // -H under G44, 0 under G49 (milling).
    std::atomic<int32_t> executingLength[3] = {};
    // Covers the commanded (resume) position while a tool-length write moves
    // its Z and the thread sets it at a stop.
    std::mutex commandedLock;

    // Run and host actions.
    std::atomic<int32_t> runCountdown{0};
    std::atomic<int32_t> actionStep{0};
    std::atomic<int32_t> tappingStep{0};
    std::atomic<uint32_t> dwellDeadline{0};
    std::atomic<bool> dwellArmed{false};
    std::atomic<int32_t> skipRegisterValue{0};
    std::atomic<bool> stopPending{false}, resumeFromNext{false}, resumePending{false};
    std::atomic<bool> skipEnded{false}, toolLifeWarning{false};
    std::atomic<bool> searchStopNow{false}, searchBySequence{false};

    // Histories for the in-position test and the executing block. Positions
    // are per axis record, as the status reports them (position units).
    std::array<std::array<double, kAxisRecords>, 5> positionHistory{};
    int positionIndex = 0;
    std::array<int32_t, 5> sequenceHistory{};
    int sequenceIndex = 0;

    std::array<uint8_t, 3> lastHeader{};
    bool headerSent = false;
    std::atomic<bool> headerResend{false};  // asked by the host's thread

    // The block the controller executed at the last stop, and where the
    // run resumes (restart).
    std::atomic<int32_t> interruptedEntry{0};
    std::atomic<int32_t> interruptedSequence{0};
    std::atomic<int32_t> returnMode{0};  // 0 straight, 1 axis by axis
    int mCodeCompareStart = 0;

    // A program selection deferred while a search ran; the host's refresh
    // performs it.
    std::mutex deferredLock;
    bool deferredSelection = false;
    std::string deferredPath;

    // The block published at a stop.
    int16_t publishedOffsets[3] = {};
    int32_t publishedSerial = 0;
    int32_t publishedLine = 0;
    char publishedText[256] = {};
    uint8_t mCodeCopy[10] = {};
};

}  // namespace nolvex
