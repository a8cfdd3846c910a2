#pragma once
// The hand-over point between the kernel, which publishes positions,
// offsets, the move target and the unit state, and the windows that show
// them on their own threads. Each subscribed client keeps a mask of what
// changed; a display thread calls NotifyClients, and each enabled client
// with pending changes gets OnChanged and reads what it needs.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

class PositionServer;

// Change flags of a client.
enum PositionChange : uint32_t {
    POS_CHANGED_AXIS0 = 0x1,  // bits 0..3: axis 0..3
    POS_CHANGED_AXES = 0xF,
    POS_CHANGED_STATE = 256,
    POS_CHANGED_OFFSETS = 1024,  // work offsets or active system
    POS_CHANGED_SHIFT = 8192,
};

constexpr int POSITION_WORK_SYSTEMS = 7;
using WorkOffsetBlock = std::array<std::array<double, 4>, POSITION_WORK_SYSTEMS>;

class CPosClient {
public:
    CPosClient() = default;
    virtual ~CPosClient() = default;
    CPosClient(const CPosClient&) = delete;
    CPosClient& operator=(const CPosClient&) = delete;

    // 0 accepts the attachment; the base keeps the arguments.
    virtual int OnAttach(int axisCount, const char* axisLetters, const void* p1, const void* p2, const void* p3,
                         const void* p4);
    // The base clears the pending flags; derived clients read the server's
    // data first, then call it.
    virtual int OnChanged();

    void SetEnabled(bool on);
    // The client goes away: the server deletes it at its next mark or notify.
    void MarkDead();
    uint32_t PendingFlags() const;

protected:
    friend class PositionServer;

    mutable std::mutex lock_;
    PositionServer* server_ = nullptr;
    uint32_t pending_ = 0;
    uint32_t enabled_ = 0;
    uint16_t dead_ = 0;
    uint32_t word1_ = 0, word2_ = 0;
    int axisCount_ = 0;
    char axisLetters_[4] = {};
    uint8_t params16a_[16] = {}, params16b_[16] = {};
    uint8_t params32a_[32] = {}, params32b_[32] = {};
};

class PositionServer {
public:
    PositionServer() = default;
    ~PositionServer();
    PositionServer(const PositionServer&) = delete;
    PositionServer& operator=(const PositionServer&) = delete;

    // Takes ownership of the client; 1 when attached, 0 when it refused (the
    // client is then deleted, so no caller is left holding it).
    int AddClient(CPosClient* client, int axisCount, const char* axisLetters, const void* p1, const void* p2,
                  const void* p3, const void* p4);
    void RemoveClient(CPosClient* client);

    void SetPositions(const double* values, uint32_t mask);
    void SetWorkOffsets(const WorkOffsetBlock& offsets);
    void SetActiveSystem(int32_t index);
    void SetPositionShift(const double shift[4]);
    void SetState(uint32_t word);  // 1 inch, 0 millimetre
    void SetTarget(const double target[4]);

    void MarkClients(uint32_t flags);
    void NotifyClients();

    // Reads for the clients (under the server's lock).
    std::array<double, 4> Positions() const;
    WorkOffsetBlock WorkOffsets() const;
    std::array<double, 4> PositionShift() const;
    std::array<double, 4> Target() const;
    int32_t ActiveSystem() const;
    uint32_t State() const;
    std::size_t ClientCount() const;

private:
    void MarkLocked(uint32_t flags);
    // Deletes a client now, or after the notice being delivered, which may
    // still be calling it on another thread. The caller holds the lock.
    void DisposeLocked(CPosClient* client);
    void CollectGarbageLocked();

    mutable std::mutex lock_;
    std::array<double, 4> positions_{};
    WorkOffsetBlock workOffsets_{};
    std::array<double, 4> shift_{};
    std::array<double, 4> target_{};
    int32_t activeSystem_ = 0;
    uint32_t state_ = 1;
    std::vector<CPosClient*> clients_;
    int delivering_ = 0;                  // NotifyClients calls in progress
    std::vector<CPosClient*> graveyard_;  // removed while a notice was delivered
};
