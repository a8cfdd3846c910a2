/*
 * Turns a reading of the control context into calls on the registered displays. An update first
 * sends a refresh to the active ones, then compares the context with the last values and sends
 * what differs, or everything when a resend is pending. lock_ guards the list, mode and walkers,
 * compareLock_ the last values, and neither is held while a display is called. A Walk must be
 * opened before the list is copied, or RemoveDisplay could miss it.
 */
#include "control/panels/observers/info_manager.h"

#include <algorithm>

class CInfoManager::Walk {
public:
    explicit Walk(const CInfoManager& owner) : owner_(const_cast<CInfoManager&>(owner)) {
        std::lock_guard guard(owner_.lock_);
        // A nested walk adds the same id again and the destructor erases one entry, so the outer
        // walk still counts.
        owner_.walkers_.push_back(std::this_thread::get_id());
    }
    ~Walk() {
        {
            std::lock_guard guard(owner_.lock_);
            auto& w = owner_.walkers_;
            w.erase(std::find(w.begin(), w.end(), std::this_thread::get_id()));
        }
        owner_.walkEnded_.notify_all();
    }

private:
    CInfoManager& owner_;
};

CInfoManager::CInfoManager() { Reset(); }

// Keeps the displays registered and calls none of them; the active ones hear of the reset at the
// next update, which resends every value.
void CInfoManager::Reset() {
    {
        std::lock_guard guard(compareLock_);
        lastSeen_ = InfoSnapshot{};
    }
    std::lock_guard guard(lock_);
    mode_ = INFO_MODE_IDLE;
    refreshPending_ = true;
}

int CInfoManager::AddDisplay(ControlContext* ctx, CInfoDisplay* display) {
    if (!display) return 0;
    int mode = 0;
    {
        std::lock_guard guard(lock_);
        displays_.push_back(display);
        refreshPending_ = true;
        mode = mode_;
    }
    // Outside the lock, because a display may call back into the registry and std::mutex is not
    // recursive.
    display->Attach(ctx, mode);
    return 1;
}

int CInfoManager::RemoveDisplay(CInfoDisplay* display) {
    std::unique_lock guard(lock_);
    auto it = std::find(displays_.begin(), displays_.end(), display);
    if (it == displays_.end()) return 0;
    // Erased before the wait, so that a walk starting meanwhile no longer copies the display.
    displays_.erase(it);
    // A walk on another thread may hold the display in its snapshot; the
    // caller may destroy it as soon as we return, so wait for that walk.
    // A walk on this thread is the caller itself (removal from inside a
    // notification) and rechecks the list before every call.
    const auto self = std::this_thread::get_id();
    walkEnded_.wait(guard,
                    [&] { return std::all_of(walkers_.begin(), walkers_.end(), [&](auto id) { return id == self; }); });
    return 1;
}

// Attach goes to each registered display whatever its mask, Detach only to those active in the old
// mode.
void CInfoManager::SetMode(ControlContext* ctx, int mode) {
    const int oldMode = Mode();
    Walk walk(*this);
    for (CInfoDisplay* d : Snapshot()) {
        if (!StillRegistered(d)) continue;
        if (d->ActiveIn(oldMode)) d->Detach(ctx, oldMode);
        if (StillRegistered(d)) d->Attach(ctx, mode);
    }
    // Declared after the walk and so released before it, since Walk's destructor locks lock_ too.
    std::lock_guard guard(lock_);
    mode_ = mode;
    refreshPending_ = true;
}

int CInfoManager::Mode() const {
    std::lock_guard guard(lock_);
    return mode_;
}

std::size_t CInfoManager::DisplayCount() const {
    std::lock_guard guard(lock_);
    return displays_.size();
}

std::vector<CInfoDisplay*> CInfoManager::Snapshot() const {
    std::lock_guard guard(lock_);
    return displays_;
}

bool CInfoManager::StillRegistered(CInfoDisplay* display) const {
    std::lock_guard guard(lock_);
    return std::find(displays_.begin(), displays_.end(), display) != displays_.end();
}

void CInfoManager::Update(ControlContext* ctx) {
    bool force = false;
    int mode = 0;
    {
        std::lock_guard guard(lock_);
        force = refreshPending_;
        // Cleared before the displays are called, so a request made during the walk survives until
        // the next update.
        refreshPending_ = false;
        mode = mode_;
    }
    {
        Walk walk(*this);
        for (CInfoDisplay* d : Snapshot())
            if (d->ActiveIn(mode) && StillRegistered(d)) d->OnRefresh(ctx);
    }
    CompareAndNotify(ctx, force ? 1 : 0);
}

void CInfoManager::CompareAndNotify(ControlContext* ctx, int force) {
    InfoChanges changes;
    {
        std::lock_guard guard(compareLock_);
        // lastSeen_ takes the new values even when no active display hears them; the resend after
        // SetMode makes up for that.
        changes = compare_info_values(ctx, lastSeen_);
    }
    const int mode = Mode();
    Walk walk(*this);
    for (CInfoDisplay* d : Snapshot())
        if (d->ActiveIn(mode)) Notify(d, changes, force != 0);
}

void CInfoManager::Notify(CInfoDisplay* d, const InfoChanges& c, bool force) const {
    const InfoSnapshot& v = c.values;
    // Each call is checked against the list, so a display that a previous
    // notification removed hears nothing more.
    auto call = [&](bool condition, auto&& notify) {
        if ((condition || force) && StillRegistered(d)) notify();
    };
    // A count going from 20 to 21 alone makes four calls: line, block, line count and program.
    const bool lineOrCount = c.line || c.lineCount;
    call(c.tool, [&] { d->OnToolChanged(v.tool); });
    call(c.pass, [&] { d->OnPassChanged(v.pass, v.inSubprogram, 0); });
    call(lineOrCount, [&] { d->OnLineChanged(v.line); });
    call(lineOrCount, [&] { d->OnBlockChanged(v.line, v.lineCount); });
    call(c.lineCount, [&] { d->OnLineCountChanged(v.lineCount); });
    call(c.parts, [&] { d->OnPartsChanged(v.parts); });
    call(c.coordSystem, [&] { d->OnCoordSysChanged(v.coordSystem); });
    // A new program is noticed through its line count; the path itself is
    // not compared.
    call(c.lineCount, [&] { d->OnProgramChanged(c.programPath.c_str()); });
    // The reported feed is capped and converted, unlike v.feed: 500 with a maximum of 100 is sent
    // as 2540 in metric.
    call(c.feed, [&] { d->OnFeedChanged(c.reportedFeed, v.rapid); });
    call(c.spindle, [&] { d->OnSpindleChanged(c.reportedSpindle); });
}
