/*
 * Keeps the latest positions, offsets, shift, state and target under one server lock and tells
 * clients about changes. Setters other than the target's add flags to each live client's pending
 * word; NotifyClients then calls OnChanged on enabled clients with flags pending. Where both locks
 * are held, the server's is taken first and the client's second, and new code must keep that order
 * to avoid a deadlock. The server owns its clients and defers deleting them while a delivery runs.
 */
#include "control/kernel/machine/position_server.h"

#include <algorithm>
#include <cstring>

int CPosClient::OnAttach(int axisCount, const char* axisLetters, const void* p1, const void* p2, const void* p3,
                         const void* p4) {
    std::lock_guard guard(lock_);
    axisCount_ = axisCount;
    // Copies at most four letters and no terminator; a shorter string leaves the remaining letters
    // unchanged.
    if (axisLetters) std::memcpy(axisLetters_, axisLetters, strnlen(axisLetters, 4));
    // Each block is optional, but one that is given must be at least as large as the member it
    // fills.
    if (p1) std::memcpy(params16a_, p1, sizeof params16a_);
    if (p2) std::memcpy(params16b_, p2, sizeof params16b_);
    if (p3) std::memcpy(params32a_, p3, sizeof params32a_);
    if (p4) std::memcpy(params32b_, p4, sizeof params32b_);
    return 0;
}

int CPosClient::OnChanged() {
    std::lock_guard guard(lock_);
    pending_ = 0;
    return 0;
}

void CPosClient::SetEnabled(bool on) {
    std::lock_guard guard(lock_);
    enabled_ = on ? 1 : 0;
}

void CPosClient::MarkDead() {
    std::lock_guard guard(lock_);
    dead_ = 1;
}

uint32_t CPosClient::PendingFlags() const {
    std::lock_guard guard(lock_);
    return pending_;
}

PositionServer::~PositionServer() {
    for (CPosClient* client : clients_) delete client;
    for (CPosClient* client : graveyard_) delete client;
}

// The caller holds the server's lock and has already taken the client off clients_; left there, it
// would be deleted a second time by the destructor.
void PositionServer::DisposeLocked(CPosClient* client) {
    if (delivering_ > 0)
        graveyard_.push_back(client);
    else
        delete client;
}

void PositionServer::CollectGarbageLocked() {
    // A count and not a flag, because deliveries on several threads can overlap; the last one to
    // finish empties the graveyard.
    if (delivering_ > 0) return;
    for (CPosClient* client : graveyard_) delete client;
    graveyard_.clear();
}

// Takes ownership even on failure: when OnAttach refuses, the client is deleted and the caller
// must not touch it after a 0.
int PositionServer::AddClient(CPosClient* client, int axisCount, const char* axisLetters, const void* p1,
                              const void* p2, const void* p3, const void* p4) {
    if (!client) return 0;
    {
        std::lock_guard guard(client->lock_);
        client->server_ = this;
        // Starts non-zero, so the first notification after SetEnabled(true) reaches the client
        // even if nothing has changed since.
        client->pending_ = 15;
        client->enabled_ = 0;
        client->dead_ = 0;
        client->word1_ = client->word2_ = 0;
    }
    // Called after the guard above is released, because OnAttach takes the client's lock itself.
    // The client is listed only afterwards, so no notice can arrive before it is set up.
    if (client->OnAttach(axisCount, axisLetters, p1, p2, p3, p4) != 0) {
        delete client;
        return 0;
    }
    std::lock_guard guard(lock_);
    clients_.push_back(client);
    return 1;
}

void PositionServer::RemoveClient(CPosClient* client) {
    std::lock_guard guard(lock_);
    auto it = std::find(clients_.begin(), clients_.end(), client);
    // A client that is not listed is left alone and not deleted.
    if (it == clients_.end()) return;
    clients_.erase(it);
    DisposeLocked(client);
}

// Removes dead clients and adds the flags to the others; the caller holds
// the server's lock.
void PositionServer::MarkLocked(uint32_t flags) {
    for (auto it = clients_.begin(); it != clients_.end();) {
        CPosClient* client = *it;
        bool dead;
        {
            // The inner scope releases the client's lock before DisposeLocked may delete the
            // client together with its mutex.
            std::lock_guard guard(client->lock_);
            dead = client->dead_ != 0;
            if (!dead) client->pending_ |= flags;
        }
        if (dead) {
            it = clients_.erase(it);
            DisposeLocked(client);
        } else {
            ++it;
        }
    }
}

void PositionServer::MarkClients(uint32_t flags) {
    std::lock_guard guard(lock_);
    MarkLocked(flags);
}

void PositionServer::NotifyClients() {
    std::vector<CPosClient*> due;
    {
        std::lock_guard guard(lock_);
        // Zero adds no flags; the call just sweeps out dead clients.
        MarkLocked(0);
        for (CPosClient* client : clients_) {
            std::lock_guard clientGuard(client->lock_);
            if (client->enabled_ && client->pending_) due.push_back(client);
        }
        // Raised under the same lock that built `due`, so no other thread can delete a listed
        // client before the calls below.
        ++delivering_;
    }
    // Called with no lock held: the client reads the server's data under
    // the server's lock. A client that dies meanwhile (a publish on another
    // thread removes it) is kept alive until the delivery is over.
    for (CPosClient* client : due) client->OnChanged();
    std::lock_guard guard(lock_);
    --delivering_;
    CollectGarbageLocked();
}

void PositionServer::SetPositions(const double* values, uint32_t mask) {
    std::lock_guard guard(lock_);
    // Axis bits double as change flags. A mask of 5 updates axes 0 and 2 and leaves 1 and 3 as
    // they were. Marking before storing does no harm, as readers of the positions wait for this
    // lock.
    MarkLocked(mask & POS_CHANGED_AXES);
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) positions_[i] = values[i];
}

void PositionServer::SetWorkOffsets(const WorkOffsetBlock& offsets) {
    std::lock_guard guard(lock_);
    workOffsets_ = offsets;
    MarkLocked(POS_CHANGED_OFFSETS);
}

void PositionServer::SetActiveSystem(int32_t index) {
    std::lock_guard guard(lock_);
    activeSystem_ = index;
    MarkLocked(POS_CHANGED_OFFSETS);
}

void PositionServer::SetPositionShift(const double shift[4]) {
    std::lock_guard guard(lock_);
    std::copy(shift, shift + 4, shift_.begin());
    MarkLocked(POS_CHANGED_SHIFT);
}

void PositionServer::SetState(uint32_t word) {
    std::lock_guard guard(lock_);
    state_ = word;
    MarkLocked(POS_CHANGED_STATE);
}

// Marks no client: a new target alone triggers no notification.
void PositionServer::SetTarget(const double target[4]) {
    std::lock_guard guard(lock_);
    std::copy(target, target + 4, target_.begin());
}

// Returns a copy made under the lock, so the four values belong together; two separate getter
// calls may straddle an update.
std::array<double, 4> PositionServer::Positions() const {
    std::lock_guard guard(lock_);
    return positions_;
}

WorkOffsetBlock PositionServer::WorkOffsets() const {
    std::lock_guard guard(lock_);
    return workOffsets_;
}

std::array<double, 4> PositionServer::PositionShift() const {
    std::lock_guard guard(lock_);
    return shift_;
}

std::array<double, 4> PositionServer::Target() const {
    std::lock_guard guard(lock_);
    return target_;
}

int32_t PositionServer::ActiveSystem() const {
    std::lock_guard guard(lock_);
    return activeSystem_;
}

uint32_t PositionServer::State() const {
    std::lock_guard guard(lock_);
    return state_;
}

std::size_t PositionServer::ClientCount() const {
    std::lock_guard guard(lock_);
    return clients_.size();
}
